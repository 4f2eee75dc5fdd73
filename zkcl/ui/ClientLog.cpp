/*
 * Installs a Qt message handler that formats each message once and writes it to standard error
 * and, when it opened, to the log file.
 */
#include "ui/ClientLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <cstdio>

namespace zk::cl {
namespace {

QFile* logFile = nullptr;
QMutex logMutex;

void writeLine(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Debug and info lines carry no level word: "<time> zkcl.lock: ..." against "<time> zkcl.lock
    // warning: ...".
    const char* level = type == QtWarningMsg    ? " warning"
                        : type == QtCriticalMsg ? " error"
                        : type == QtFatalMsg    ? " fatal"
                                                : "";
    const QByteArray line =
        (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz ")) +
         QLatin1String(context.category ? context.category : "default") + QLatin1String(level) +
         QStringLiteral(": ") + message + u'\n')
            .toUtf8();
    // Only the writes are held under the lock, so lines from different threads never interleave.
    const QMutexLocker locker(&logMutex);
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
    if (logFile) {
        logFile->write(line);
        logFile->flush();
    }
}

}  // namespace

void startClientLog(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto* file = new QFile(path);
    if (file->open(QIODevice::Append | QIODevice::Text)) {
        // logFile is set only after a successful open; the handler is installed either way.
        logFile = file;
    } else {
        delete file;
    }
    qInstallMessageHandler(writeLine);
}

}  // namespace zk::cl
