#include "system/RunningProcesses.h"

#include <unistd.h>

#include <QDir>
#include <QFile>

#include <climits>

namespace zk::cl {
namespace {

constexpr QLatin1StringView kDeletedMark(" (deleted)");

// The link's text as it stands; Qt reads it unaltered only from version 6.6 on.
QString linkText(const QString& link) {
    char target[PATH_MAX];
    const ssize_t length = ::readlink(QFile::encodeName(link).constData(), target, sizeof target);
    if (length <= 0) {
        return QString();
    }
    return QFile::decodeName(QByteArray(target, length));
}

}  // namespace

QString executableOf(const QString& procRoot, qint64 pid) {
    QString executable = linkText(procRoot + u'/' + QString::number(pid) + QStringLiteral("/exe"));
    if (executable.endsWith(kDeletedMark)) {
        executable.chop(kDeletedMark.size());
    }
    return executable;
}

QList<RunningProcess> runningProcesses(const QString& procRoot) {
    QList<RunningProcess> processes;
    const QStringList entries = QDir(procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid || pid <= 0) {
            continue;
        }
        const QString executable = executableOf(procRoot, pid);
        if (!executable.isEmpty()) {
            processes.push_back({pid, executable});
        }
    }
    return processes;
}

QString executableName(const QString& executable) {
    return executable.mid(executable.lastIndexOf(u'/') + 1);
}

}  // namespace zk::cl
