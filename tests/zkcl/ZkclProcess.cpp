#include "zkcl/ZkclProcess.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <pwd.h>
#include <unistd.h>

#include <csignal>

namespace zk::cl::test {

ZkclProcess::ZkclProcess(Setup setup) : setup_(std::move(setup)) {
    process_.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&process_, &QProcess::readyRead, &process_, [this] { read(); });
}

ZkclProcess::~ZkclProcess() {
    if (running()) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

bool ZkclProcess::start() {
    QDir().mkpath(configHome() + QStringLiteral("/zkcl"));
    QFile config(settingsFile());
    if (!config.open(QIODevice::WriteOnly)) {
        return false;
    }
    config.write(QStringLiteral("[server]\naddress=%1\nport=%2\nkey=%8\n[client]\naddress=%3\n"
                                "port=%4\nlanguage=%5\n[customer]\nuser=%6\nclean=%7\n")
                     .arg(setup_.serverAddress)
                     .arg(setup_.serverPort)
                     .arg(setup_.address)
                     .arg(setup_.port)
                     .arg(setup_.language,
                          setup_.customerUser.isEmpty()
                              ? QString::fromLocal8Bit(getpwuid(geteuid())->pw_name)
                              : setup_.customerUser,
                          setup_.cleanDesktop ? QStringLiteral("true") : QStringLiteral("false"),
                          setup_.clubKey)
                     .toUtf8());
    // As on a club computer: the key's file is readable by the client and root only.
    config.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    config.close();
    config.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), setup_.display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
    env.insert(QStringLiteral("XDG_STATE_HOME"), dir_.filePath(QStringLiteral("state")));
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), setup_.systemBus);
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("XDG_SESSION_TYPE"));
    process_.setProcessEnvironment(env);
    process_.start(qEnvironmentVariable("ZK_STAGE_DIR") + QStringLiteral("/zkcl"),
                   {QStringLiteral("--config"), settingsFile()});
    return process_.waitForStarted(10000);
}

void ZkclProcess::crash() {
    ::kill(pid_t(process_.processId()), SIGKILL);
    process_.waitForFinished(5000);
}

int ZkclProcess::waitForExit(int timeoutMs) {
    const bool ended = QTest::qWaitFor([this] { return !running(); }, timeoutMs);
    read();
    return ended ? process_.exitCode() : -1;
}

bool ZkclProcess::waitForLine(const QString& pattern, int timeoutMs) {
    const QRegularExpression re(pattern);
    const auto found = [&] {
        read();
        for (qsizetype i = from_; i < lines_.size(); ++i) {
            if (re.match(lines_[i]).hasMatch()) {
                from_ = i + 1;
                return true;
            }
        }
        return false;
    };
    return QTest::qWaitFor(found, timeoutMs);
}

void ZkclProcess::read() {
    partial_ += process_.readAll();
    qsizetype end = 0;
    while ((end = partial_.indexOf('\n')) >= 0) {
        lines_ << QString::fromUtf8(partial_.left(end));
        partial_.remove(0, end + 1);
    }
}

}  // namespace zk::cl::test
