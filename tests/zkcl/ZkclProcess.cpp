/*
 * Runs one client as a child process. start() writes a settings file into a private temporary
 * folder unless the test gave its own, builds an environment that points the client at the test's
 * display, folders and bus, and launches it, possibly behind a launcher command. Standard output
 * and error are merged, and read() splits them into lines; it runs on readyRead and also inside
 * each wait, so lines gather as the waits run. waitForLine scans from the mark and moves it past
 * each match, so successive waits consume lines in order.
 */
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
    // The lambda captures this, so the object must stay at one address while the process runs.
    QObject::connect(&process_, &QProcess::readyRead, &process_, [this] { read(); });
}

ZkclProcess::~ZkclProcess() {
    // The client is killed instead of asked to end, and gets five seconds to go.
    if (running()) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

QByteArray ZkclProcess::settingsText(const Setup& setup) {
    // The four-argument arg fills the lowest remaining markers, %5 to %8, in order, so the club
    // key lands in the server section though it is passed last. An empty customer user becomes the
    // effective user's name, and the template line is appended after the customer section, which
    // comes last.
    return QStringLiteral(
               "[server]\naddress=%1\nport=%2\nkey=%8\n[client]\naddress=%3\n"
               "port=%4\nlanguage=%5\n[customer]\nuser=%6\nclean=%7\n")
               .arg(setup.serverAddress)
               .arg(setup.serverPort)
               .arg(setup.address)
               .arg(setup.port)
               .arg(setup.language,
                    setup.customerUser.isEmpty()
                        ? QString::fromLocal8Bit(getpwuid(geteuid())->pw_name)
                        : setup.customerUser,
                    setup.cleanDesktop ? QStringLiteral("true") : QStringLiteral("false"),
                    setup.clubKey)
               .toUtf8() +
           (setup.homeTemplate.isEmpty() ? QByteArray()
                                         : "template=" + setup.homeTemplate.toUtf8() + '\n');
}

QString ZkclProcess::settingsFile() const {
    // The default lies in the temporary folder, under the same config folder that is given to the
    // client as XDG_CONFIG_HOME.
    return setup_.settingsFile.isEmpty() ? configHome() + QStringLiteral("/zkcl/zkcl.conf")
                                         : setup_.settingsFile;
}

bool ZkclProcess::start() {
    // A given settings file is never written here; the test wrote it itself.
    if (setup_.settingsFile.isEmpty()) {
        QDir().mkpath(configHome() + QStringLiteral("/zkcl"));
        QFile config(settingsFile());
        // When the file cannot be opened, start() fails without launching anything.
        if (!config.open(QIODevice::WriteOnly)) {
            return false;
        }
        config.write(settingsText(setup_));
        // As on a club computer: the key's file is readable by the client and root only.
        config.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), setup_.display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Config and state go into the temporary folder, so the client never touches the test user's
    // own files.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome());
    env.insert(QStringLiteral("XDG_STATE_HOME"), dir_.filePath(QStringLiteral("state")));
    if (!setup_.stateDirectory.isEmpty()) {
        // As systemd hands a system service its state folder, which is also its user's home,
        // and no folders of a user's session.
        env.insert(QStringLiteral("STATE_DIRECTORY"), setup_.stateDirectory);
        // This comes after the XDG entries were inserted, so the removals below undo them; with
        // the order swapped they would stay.
        env.insert(QStringLiteral("HOME"), setup_.stateDirectory);
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
            env.remove(QLatin1String(name));
        }
    }
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), setup_.systemBus);
    // Together with QT_QPA_PLATFORM=xcb this keeps the client on the X display even when the test
    // itself runs in a Wayland session.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("XDG_SESSION_TYPE"));
    process_.setProcessEnvironment(env);
    // With ZK_STAGE_DIR unset the program path becomes "/zkcl".
    const QStringList client{qEnvironmentVariable("ZK_STAGE_DIR") + QStringLiteral("/zkcl"),
                             QStringLiteral("--config"), settingsFile()};
    // For a launcher {"A", "B"}, the program is A and its arguments are B, the client's path,
    // --config and the file; with no launcher the client is the program.
    const QStringList command = setup_.launcher + client;
    process_.start(command.first(), command.mid(1));
    // True once the process started within ten seconds; this says nothing of whether the client
    // has come up.
    return process_.waitForStarted(10000);
}

void ZkclProcess::crash() {
    ::kill(pid_t(process_.processId()), SIGKILL);
    process_.waitForFinished(5000);
}

int ZkclProcess::waitForExit(int timeoutMs) {
    // qWaitFor runs the event loop, so readyRead keeps feeding read(); the read after it takes
    // output that came after the last event. The result is -1 on timeout, otherwise the exit code.
    const bool ended = QTest::qWaitFor([this] { return !running(); }, timeoutMs);
    read();
    return ended ? process_.exitCode() : -1;
}

bool ZkclProcess::waitForLine(const QString& pattern, int timeoutMs) {
    // The pattern is a regular expression, not plain text.
    const QRegularExpression re(pattern);
    const auto found = [&] {
        read();
        // The first match moves the mark past itself and past the unmatched lines before it, so
        // the next wait never sees them again.
        for (qsizetype i = from_; i < lines_.size(); ++i) {
            if (re.match(lines_[i]).hasMatch()) {
                from_ = i + 1;
                return true;
            }
        }
        return false;
    };
    // On timeout the result is false and the mark stays where it was.
    return QTest::qWaitFor(found, timeoutMs);
}

void ZkclProcess::read() {
    // Text after the last newline stays in partial_ until the rest arrives: "ab\ncd" yields the
    // line "ab" and keeps "cd". A final line with no newline never reaches lines_.
    partial_ += process_.readAll();
    qsizetype end = 0;
    while ((end = partial_.indexOf('\n')) >= 0) {
        lines_ << QString::fromUtf8(partial_.left(end));
        partial_.remove(0, end + 1);
    }
}

}  // namespace zk::cl::test
