// The real client on a virtual display under Openbox, whose shortcuts each leave a marker file:
// in every locked state the client holds keyboard and mouse, so no shortcut runs and no other
// program can take them, while the logon form still gets its keys; a program that holds the
// keyboard when the lock comes has the customer's session ended, which the server hears of; and
// the end of a session leaves nothing of the customer's running and his home as the template.
#include "core/ClientEngine.h"
#include "zkcl/FileTree.h"
#include "zkcl/ThrowawayUser.h"
#include "zkcl/XDisplay.h"
#include "zkcl/ZkclProcess.h"
#include "zkcl/desktop/StandInSystem.h"

#include <QDir>
#include <QFile>
#include <QNetworkDatagram>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

using namespace zk::cl;
using namespace zk::cl::test;
using namespace Qt::StringLiterals;

namespace {

constexpr int kWaitMs = 20000;

struct Shortcut {
    QString openbox;  // as Openbox's settings write it
    QString xdotool;  // as xdotool presses it
    QString marker;
};
const QList<Shortcut> kShortcuts{
    {u"A-F2"_s, u"alt+F2"_s, u"run-dialog"_s},
    {u"C-A-t"_s, u"ctrl+alt+t"_s, u"terminal"_s},
    {u"W-r"_s, u"super+r"_s, u"run"_s},
};
// Pressed once the computer is free again: when its marker is there, Openbox has handled every
// key pressed before it.
const Shortcut kLast{u"A-F3"_s, u"alt+F3"_s, u"last"_s};
// Pressed until it works: Openbox takes its shortcuts a moment after it starts.
const Shortcut kReady{u"A-F4"_s, u"alt+F4"_s, u"ready"_s};

// Whether a client other than the club client can take the device now.
bool grabbableByOthers(const QString& display, bool keyboard) {
    xcb_connection_t* connection = xcb_connect(display.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return true;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    int status = -1;
    if (keyboard) {
        auto* reply =
            xcb_grab_keyboard_reply(connection,
                                    xcb_grab_keyboard(connection, 0, root, XCB_CURRENT_TIME,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                    nullptr);
        status = reply ? reply->status : -1;
        std::free(reply);
    } else {
        auto* reply = xcb_grab_pointer_reply(
            connection,
            xcb_grab_pointer(connection, 0, root, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                             XCB_WINDOW_NONE, XCB_CURSOR_NONE, XCB_CURRENT_TIME),
            nullptr);
        status = reply ? reply->status : -1;
        std::free(reply);
    }
    xcb_disconnect(connection);
    return status == XCB_GRAB_STATUS_SUCCESS;
}

bool writeFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// The reset unit's own command for `user`, as systemd would run it, with the client's settings.
QStringList resetCommand(const QString& user, const QString& settings) {
    QFile unit(qEnvironmentVariable("ZK_STAGE_DIR") +
               u"/deploy/systemd/zelkar-home-reset@.service"_s);
    if (!unit.open(QIODevice::ReadOnly)) {
        return {};
    }
    for (const QString& line : QString::fromUtf8(unit.readAll()).split(u'\n')) {
        if (line.startsWith(u"ExecStart=")) {
            return line.mid(10).split(u' ', Qt::SkipEmptyParts).replaceInStrings(u"%i"_s, user) +
                   QStringList{u"--config"_s, settings};
        }
    }
    return {};
}

// The processes of the user `uid`, as "pid command".
QStringList processesOf(uid_t uid) {
    QStringList found;
    for (const QString& pid : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        QFile status(u"/proc/"_s + pid + u"/status"_s);
        if (!pid.front().isDigit() || !status.open(QIODevice::ReadOnly)) {
            continue;
        }
        for (const QString& line : QString::fromUtf8(status.readAll()).split(u'\n')) {
            if (line.startsWith(u"Uid:") && line.section(u'\t', 1, 1) == QString::number(uid)) {
                found << pid + u' ' + line;
            }
        }
    }
    return found;
}

quint16 freePortAt(const QHostAddress& address) {
    QUdpSocket probe;
    return probe.bind(address, 0) ? probe.localPort() : 0;
}

// One club computer: a display with Openbox, the stand-in server, logind and systemd, and the
// client, whose setup a test may change before it starts it.
struct Computer {
    XDisplay display;
    QTemporaryDir dir;
    QProcess openbox;
    StandInSystem system;
    QUdpSocket server;
    QStringList heard;
    std::unique_ptr<ZkclProcess> client;
    QString problem;

    Computer() {
        if (!display.error().isEmpty() || !system.error().isEmpty()) {
            problem = display.error() + system.error();
            return;
        }
        if (!startOpenbox()) {
            return;
        }
        server.bind(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QUdpSocket::readyRead, &server, [this] {
            while (server.hasPendingDatagrams()) {
                heard << QString::fromLatin1(server.receiveDatagram().data());
            }
        });
        setup.display = display.name();
        setup.address = u"127.0.0.2"_s;
        setup.port = clientPort = freePortAt(QHostAddress(setup.address));
        setup.serverPort = server.localPort();
        setup.systemBus = system.address();
    }
    ~Computer() {
        client.reset();
        if (openbox.state() != QProcess::NotRunning) {
            openbox.terminate();
            openbox.waitForFinished();
        }
    }

    bool startOpenbox() {
        QString binds;
        for (const Shortcut& s : kShortcuts + QList<Shortcut>{kLast, kReady}) {
            binds +=
                u"<keybind key=\"%1\"><action name=\"Execute\"><command>touch %2</command>"
                u"</action></keybind>"_s.arg(s.openbox, marker(s));
        }
        QFile config(dir.filePath(u"rc.xml"_s));
        if (!config.open(QIODevice::WriteOnly)) {
            problem = u"Openbox's settings cannot be written"_s;
            return false;
        }
        config.write((u"<?xml version=\"1.0\"?><openbox_config "
                      u"xmlns=\"http://openbox.org/3.4/rc\"><keyboard>"_s +
                      binds + u"</keyboard></openbox_config>"_s)
                         .toUtf8());
        config.close();
        if (QStandardPaths::findExecutable(u"openbox"_s).isEmpty()) {
            problem = u"openbox not found: scripts/deps.sh installs it"_s;
            return false;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DISPLAY"_s, display.name());
        openbox.setProcessEnvironment(env);
        openbox.setProcessChannelMode(QProcess::ForwardedChannels);
        openbox.start(u"openbox"_s, {u"--sm-disable"_s, u"--config-file"_s, config.fileName()});
        return openbox.waitForStarted();
    }

    QString marker(const Shortcut& s) const { return dir.filePath(s.marker); }
    bool markerThere(const Shortcut& s) const { return QFile::exists(marker(s)); }
    bool press(const Shortcut& s) {
        bool ok = false;
        display.xdotool({u"key"_s, s.xdotool}, &ok);
        return ok;
    }
    void tell(const QString& body) {
        server.writeDatagram("v01." + body.toLatin1(), QHostAddress(u"127.0.0.2"_s), clientPort);
    }
    // The server frees the computer; true once the client has let keyboard and mouse go.
    bool free() {
        tell(u"blocked"_s);
        return client->waitForLine(u"screen: unlocked keyboard=0 mouse=0"_s, kWaitMs);
    }
    quint16 clientPort = 0;
    ZkclProcess::Setup setup;
};

}  // namespace

class TestInputHold : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void noShortcutGetsPastTheLock_data();
    void noShortcutGetsPastTheLock();
    void logonFormGetsItsKeys();
    void keyboardHeldElsewhereEndsTheSession();
    void sessionEndLeavesAFreshDesktop();

private:
    // Openbox runs the shortcuts before the client is there to stop them.
    void startWithShortcutsProven(Computer& c);
};

void TestInputHold::startWithShortcutsProven(Computer& c) {
    QVERIFY2(c.problem.isEmpty(), qPrintable(c.problem));
    QTRY_VERIFY_WITH_TIMEOUT(c.press(kReady) && c.markerThere(kReady), kWaitMs);
    for (const Shortcut& s : kShortcuts) {
        QVERIFY(c.press(s));
        QTRY_VERIFY_WITH_TIMEOUT(c.markerThere(s), kWaitMs);
        QVERIFY(QFile::remove(c.marker(s)));
    }
    c.client = std::make_unique<ZkclProcess>(c.setup);
    QVERIFY(c.client->start());
    QVERIFY2(c.client->waitForLine(u"screen: locked keyboard=1 mouse=1"_s, kWaitMs),
             qPrintable(c.client->log()));
    QTRY_VERIFY_WITH_TIMEOUT(c.heard.contains(u"v01.restarting"_s), kWaitMs);
}

void TestInputHold::noShortcutGetsPastTheLock_data() {
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("screen");

    QTest::newRow("keyboard and mouse") << QStringList{u"blocked=km"_s} << u"locked"_s;
    QTest::newRow("black, logon allowed") << QStringList{u"blocked=dt"_s} << u"locked"_s;
    QTest::newRow("logon allowed") << QStringList{u"blocked=t"_s} << u"locked"_s;
    QTest::newRow("logon screen") << QStringList{u"blocked=t"_s, u"auth_gostate1=0"_s}
                                  << u"logon"_s;
    QTest::newRow("account screen")
        << QStringList{u"blocked=t"_s, u"auth_gostate1=0"_s, u"auth_gostate2=10/Alex/7"_s}
        << u"account"_s;
}

void TestInputHold::noShortcutGetsPastTheLock() {
    QFETCH(QStringList, messages);
    QFETCH(QString, screen);
    Computer c;
    startWithShortcutsProven(c);
    if (QTest::currentTestFailed()) {
        return;
    }
    // The computer is free first, so that the state under test is one the lock comes to.
    QVERIFY2(c.free(), qPrintable(c.client->log()));
    for (const QString& message : messages) {
        c.tell(message);
    }
    QVERIFY2(c.client->waitForLine(u"screen: %1 keyboard=1 mouse=1"_s.arg(screen), kWaitMs),
             qPrintable(c.client->log()));
    QVERIFY(!grabbableByOthers(c.display.name(), true));
    QVERIFY(!grabbableByOthers(c.display.name(), false));
    for (const Shortcut& s : kShortcuts) {
        QVERIFY(c.press(s));
    }

    QVERIFY2(c.free(), qPrintable(c.client->log()));
    QVERIFY(c.press(kLast));
    QTRY_VERIFY_WITH_TIMEOUT(c.markerThere(kLast), kWaitMs);
    for (const Shortcut& s : kShortcuts) {
        QVERIFY2(!c.markerThere(s), qPrintable(s.xdotool));
    }
    QVERIFY(c.system.log.calls().isEmpty());
}

void TestInputHold::logonFormGetsItsKeys() {
    Computer c;
    startWithShortcutsProven(c);
    if (QTest::currentTestFailed()) {
        return;
    }
    c.tell(u"blocked=t"_s);
    c.tell(u"auth_gostate1=0"_s);
    QVERIFY2(c.client->waitForLine(u"screen: logon keyboard=1 mouse=1"_s, kWaitMs),
             qPrintable(c.client->log()));
    for (const QString& key :
         {u"A"_s, u"l"_s, u"e"_s, u"x"_s, u"Tab"_s, u"p"_s, u"w"_s, u"Return"_s}) {
        bool ok = false;
        c.display.xdotool({u"key"_s, key}, &ok);
        QVERIFY(ok);
    }
    QTRY_VERIFY_WITH_TIMEOUT(c.heard.contains(u"v01.auth_query_state2=Alex/pw/"_s), kWaitMs);
}

void TestInputHold::keyboardHeldElsewhereEndsTheSession() {
    Computer c;
    startWithShortcutsProven(c);
    if (QTest::currentTestFailed()) {
        return;
    }
    QVERIFY2(c.free(), qPrintable(c.client->log()));

    // A program of the customer's takes keyboard and mouse during the session and keeps them.
    QProcess holder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, c.display.name());
    holder.setProcessEnvironment(env);
    holder.start(QStringLiteral(ZKLOCK_HOLDER), {});
    QVERIFY(holder.waitForStarted());
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += holder.readAllStandardOutput()).contains("locked"), kWaitMs);

    c.tell(u"blocked=km"_s);
    const QString event = u"v01.RetInfo="_s + QString(ClientEngine::kInputHeldElsewhere);
    QTRY_VERIFY_WITH_TIMEOUT(c.heard.contains(event), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(c.system.log.calls(),
                              QStringList{u"TerminateUser(%1)"_s.arg(getuid())}, kWaitMs);
    QVERIFY2(c.client->waitForLine(u"another program holds the keyboard"_s, kWaitMs),
             qPrintable(c.client->log()));
    holder.kill();
    holder.waitForFinished();
}

void TestInputHold::sessionEndLeavesAFreshDesktop() {
    const QString cannot = ThrowawayUser::cannotMakeAccounts();
    if (!cannot.isEmpty()) {
        QFAIL(qPrintable(cannot));
    }
    ThrowawayUser customer(u"c"_s, {});
    QVERIFY2(customer.error().isEmpty(), qPrintable(customer.error()));
    Computer c;
    // The club's template, root's as the reset demands.
    const QString homeTemplate = c.dir.filePath(u"home-template"_s);
    QVERIFY(QDir().mkpath(homeTemplate + u"/Documents"_s));
    QVERIFY(writeFile(homeTemplate + u"/.profile"_s, "# the club's\n"));
    QVERIFY(writeFile(homeTemplate + u"/Documents/welcome.txt"_s, "Welcome\n"));
    c.setup.customerUser = customer.name();
    c.setup.cleanDesktop = true;
    c.setup.homeTemplate = homeTemplate;
    startWithShortcutsProven(c);
    if (QTest::currentTestFailed()) {
        return;
    }
    // The stand-in systemd runs the reset unit's own command, as root, as systemd would.
    const QString resetUnit = u"zelkar-home-reset@%1.service"_s.arg(customer.name());
    c.system.systemd().answer(resetUnit,
                              {{}, {}, resetCommand(customer.name(), c.client->settingsFile())});
    QVERIFY2(c.free(), qPrintable(c.client->log()));

    // The customer changes his home and leaves a program running.
    const QStringList shell = customer.runAs(
        u"/bin/sh"_s, {u"-c"_s,
                       u"cd \"$1\" && echo changed > .profile && rm -rf Documents && mkdir -p"
                       u" .mozilla && echo secret > .mozilla/cookies"_s,
                       u"sh"_s, customer.home()});
    QCOMPARE(QProcess::execute(shell.first(), shell.mid(1)), 0);
    const QStringList sleeper = customer.runAs(u"/bin/sleep"_s, {u"600"_s});
    QProcess program;
    program.start(sleeper.first(), sleeper.mid(1));
    QVERIFY(program.waitForStarted());
    QVERIFY(treeOf(customer.home()) != treeOf(homeTemplate));

    c.tell(u"blocked=km"_s);
    QVERIFY2(c.client->waitForLine(u"the desktop is ready for the next customer"_s, kWaitMs),
             qPrintable(c.client->log() + u'\n' + c.system.systemd().commandOutput()));
    QCOMPARE(c.system.log.calls(), QStringList({u"TerminateUser(%1)"_s.arg(customer.uid()),
                                                u"StartUnit(%1)"_s.arg(resetUnit),
                                                u"StartUnit(zelkar-display-restart.service)"_s}));
    QTRY_COMPARE_WITH_TIMEOUT(program.state(), QProcess::NotRunning, kWaitMs);
    QCOMPARE(program.exitStatus(), QProcess::CrashExit);
    QCOMPARE(processesOf(customer.uid()), QStringList());
    QCOMPARE(treeOf(customer.home()), treeOf(homeTemplate));
}

QTEST_GUILESS_MAIN(TestInputHold)
#include "tst_inputhold.moc"
