// Which processes of a club computer the operator's "killtask=" may end: a whole desktop
// session as /proc shows it, and each process of it in turn.
#include "system/CustomerPrograms.h"

#include <QtTest>

using namespace zk::cl;
using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kCustomer = 1000;
constexpr qint64 kRoot = 0;
constexpr qint64 kClientUser = 998;
constexpr qint64 kClient = 520;

// A club computer with a display manager, the club client as a service of the system's under a
// user of its own, and an Openbox session with a terminal and games, the customer's service
// manager beside it. An empty executable is one /proc does not show.
QList<RunningProcess> clubComputer() {
    return {
        {1, u"/usr/lib/systemd/systemd"_s, 0, 1, kRoot},
        {400, QString(), 1, 400, kRoot},                          // the display manager
        {410, QString(), 400, 410, kRoot},                        // the X server
        {420, QString(), 400, 400, kRoot},                        // its session helper
        {500, u"/usr/lib/systemd/systemd"_s, 1, 500, kCustomer},  // the user's manager
        {510, u"/bin/dbus-daemon"_s, 500, 510, kCustomer},
        {515, u"/usr/bin/pipewire"_s, 500, 515, kCustomer},
        {530, u"/usr/bin/dash"_s, 500, 530, kCustomer},  // a wrapper script the customer runs
        {kClient, u"/usr/local/bin/zkcl"_s, 1, kClient, kClientUser},
        {600, u"/usr/bin/bash"_s, 420, 600, kCustomer},  // the X session's leader
        {610, u"/usr/bin/openbox"_s, 600, 600, kCustomer},
        {700, u"/usr/bin/xterm"_s, 610, 600, kCustomer},
        {710, u"/usr/bin/bash"_s, 700, 710, kCustomer},  // the terminal's shell
        {720, u"/opt/games/quake"_s, 710, 710, kCustomer},
        {730, u"/opt/games/quake"_s, 1, 710, kCustomer},  // its launcher has gone
        {740, u"/opt/games/quake"_s, 1, 740, 1001},       // another user's
        {750, u"/home/club/.local/bin/updater"_s, 1, 750, kCustomer},
        {760, u"/home/club/openbox"_s, 700, 710, kCustomer},  // a copy under the same name
        {770, u"/home/club/Xorg"_s, 700, 710, kCustomer},
        {780, u"/usr/bin/sleep"_s, 610, 600, -1},  // ended while /proc was read
    };
}

}  // namespace

class TestCustomerPrograms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decidesByWhatProcSays_data();
    void decidesByWhatProcSays();
    void unknownCustomerEndsNothing();
};

void TestCustomerPrograms::decidesByWhatProcSays_data() {
    QTest::addColumn<qint64>("pid");
    QTest::addColumn<QString>("refusal");  // empty: the process may be ended

    QTest::newRow("the system's first process") << qint64(1) << u"first process"_s;
    QTest::newRow("the client") << kClient << u"club client"_s;
    QTest::newRow("a script of the user's manager") << qint64(530) << QString();
    QTest::newRow("the user's service manager") << qint64(500) << u"part of the desktop"_s;
    QTest::newRow("the session bus, by its merged path") << qint64(510) << u"desktop session"_s;
    QTest::newRow("the window manager") << qint64(610) << u"desktop session"_s;
    QTest::newRow("the X session's leader") << qint64(600) << u"runs under it"_s;
    QTest::newRow("the display manager's helper") << qint64(420) << u"not the customer's"_s;
    QTest::newRow("another user's game") << qint64(740) << u"not the customer's"_s;
    QTest::newRow("a process that ended meanwhile") << qint64(780) << u"not the customer's"_s;
    QTest::newRow("a session leader the system started")
        << qint64(750) << u"leads a session of the system's"_s;
    QTest::newRow("a sound server of the user's manager") << qint64(515) << QString();
    QTest::newRow("a terminal") << qint64(700) << QString();
    QTest::newRow("the terminal's shell") << qint64(710) << QString();
    QTest::newRow("a game") << qint64(720) << QString();
    QTest::newRow("a game whose launcher has gone") << qint64(730) << QString();
    QTest::newRow("a copy of the window manager") << qint64(760) << QString();
    QTest::newRow("a program named as the X server") << qint64(770) << QString();
}

void TestCustomerPrograms::decidesByWhatProcSays() {
    QFETCH(qint64, pid);
    QFETCH(QString, refusal);
    const QList<RunningProcess> processes = clubComputer();
    const CustomerPrograms customer(processes, kCustomer, kClient, 1);
    const auto process = std::find_if(processes.cbegin(), processes.cend(),
                                      [pid](const RunningProcess& p) { return p.pid == pid; });
    QVERIFY(process != processes.cend());

    const QString answer = customer.refusal(*process);
    if (refusal.isEmpty()) {
        QVERIFY2(answer.isEmpty(), qPrintable(answer));
    } else {
        QVERIFY2(answer.contains(refusal), qPrintable(answer));
    }
}

void TestCustomerPrograms::unknownCustomerEndsNothing() {
    // A customer user the system does not know owns no program.
    const QList<RunningProcess> processes = clubComputer();
    const CustomerPrograms customer(processes, -1, kClient, 1);
    for (const RunningProcess& process : processes) {
        QVERIFY2(!customer.refusal(process).isEmpty(), qPrintable(process.executable));
    }
}

QTEST_GUILESS_MAIN(TestCustomerPrograms)
#include "tst_customerprograms.moc"
