// Task killing and remote client management, against simulated club computers.
#include "assembly/ServerDesk.h"
#include "club/TClub.h"
#include "core/ZKServerCore.h"
#include "lang/ZKlangutils.h"
#include "link/ClientLink.h"
#include "link/TaskKilling.h"
#include "link/frmRemoteManage.h"
#include "link/frmTasksKill.h"
#include "support/Barriers.h"
#include "support/ClubFixture.h"
#include "support/TestLanguage.h"
#include "support/TestServer.h"
#include "zkclientsim/ClientSimulator.h"

#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUdpSocket>
#include <QtTest>

using namespace zk;
using namespace zk::test;

namespace {

// A club of three simulated computers. db is declared before fixture because fixture's initializer
// uses it, and members are built in declaration order. The constructor pairs the simulator with
// free ports and then logs on as the given staff login.
struct Club : TestServer {
    TestDatabase db;
    ClubFixture fixture{db, 3};
    ZKServerCore& core = TestServer::core();
    TClub& club = TestServer::club();
    ClientLink& link = TestServer::link();
    TaskKilling& killing = server().killing();
    std::unique_ptr<ClientSimulator> sim;

    explicit Club(const char* login = "t_staff") {
        const SimulatorSettings settings = pairWithFreePorts(core.registry(), 3);
        sim = std::make_unique<ClientSimulator>(settings);
        logOn(db, QLatin1String(login));
    }
    // Computers are numbered from 1 here, while the club list is indexed from 0.
    TComputer& computer(int n) { return club.computers().at(n - 1); }
    // The kills computer n has heard so far: a marker sent after them arrives after them.
    QStringList kills(int n) {
        // The marker goes out after everything already sent, so once it arrives, every earlier
        // kill is in receivedBy.
        serverSentAllTo(n);
        return sim->receivedBy(n).filter(QStringLiteral("killtask="));
    }
    void serverSentAllTo(int n) {
        // qFatal ends the whole run at once instead of letting the comparisons that follow fail on
        // incomplete data.
        if (!test::serverSentAllTo(link, *sim, n, computer(n).ip)) {
            qFatal("the marker to computer %d never arrived", n);
        }
    }
    // Moves the test clock forward; autoKill measures its delay against this clock.
    void later(int seconds) { clock.set(clock.localNow() + seconds * TDateTime::kSecond); }
};

}  // namespace

class TestTasks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTestLanguage()); }
    void init() { ZK_REQUIRE_DATABASE(); }
    void namesOfReportedTasks();
    void templateIsStoredAtOnce();
    void tasksDialogKillsTheChosen();
    void secondListWaitsForTheOpenDialog();
    void templateIsKilledOnceAfterTheSession();
    void remoteManagementComments();
};

// A reported task list is split on '/', and each entry keeps only what follows its last '\' or
// ':'. An empty list still yields one empty name.
void TestTasks::namesOfReportedTasks() {
    QCOMPARE(TaskKilling::taskNames(QStringLiteral("C:\\Games\\hl.exe/C:\\Windows\\explorer.exe")),
             (QStringList{QStringLiteral("hl.exe"), QStringLiteral("explorer.exe")}));
    QCOMPARE(TaskKilling::taskNames(QStringLiteral("D:game.exe")),
             QStringList{QStringLiteral("game.exe")});
    QCOMPARE(TaskKilling::taskNames(QString()), QStringList{QString()});
}

// The fixture's template starts as hl.exe. Adding a name already present returns false. Each
// change is written to the registry table at once, joined with '/', so logging out and back on
// reloads the same template.
void TestTasks::templateIsStoredAtOnce() {
    Club c;
    QCOMPARE(c.killing.templateNames(), QStringList{QStringLiteral("hl.exe")});
    QVERIFY(c.killing.addToTemplate(QStringLiteral("game.exe")));
    QVERIFY(!c.killing.addToTemplate(QStringLiteral("game.exe")));
    QVERIFY(c.killing.removeFromTemplate(QStringLiteral("hl.exe")));
    QCOMPARE(c.db.admin(QStringLiteral("SELECT value FROM registry WHERE key = 'TasksTemplate'")),
             QStringLiteral("game.exe"));
    c.core.runAction(Action::evLogout);
    c.core.runAction(Action::evLogon);
    QCOMPARE(c.killing.templateNames(), QStringList{QStringLiteral("game.exe")});
}

// The list arrives through tasksListReceived, with the list text as its second argument. The
// dialog sorts it, and "Add to template" appends at the end, which gives "hl.exe/browser.exe".
// kill sends one killtask message per selected name.
void TestTasks::tasksDialogKillsTheChosen() {
    Club c;
    QVERIFY(c.sim->start());
    TformTasksKill dialog(c.killing, c.ui);
    QSignalSpy reported(&c.link, &ClientLink::tasksListReceived);
    c.killing.requestTasks(c.computer(2));
    QTRY_COMPARE(reported.count(), 1);
    dialog.setTasks(ComputerDisplayName(c.computer(2)), reported[0][1].toString());
    dialog.show();
    QCOMPARE(dialog.tasks()->count(), 3);
    QCOMPARE(dialog.tasks()->item(0)->text(), QStringLiteral("browser.exe"));  // sorted
    dialog.tasks()->item(0)->setSelected(true);
    dialog.findChild<QPushButton*>(QStringLiteral("butAddToTemplate"))->click();
    QCOMPARE(dialog.templateList()->count(), 2);
    QCOMPARE(c.db.admin(QStringLiteral("SELECT value FROM registry WHERE key = 'TasksTemplate'")),
             QStringLiteral("hl.exe/browser.exe"));
    c.sim->clearReceived();
    c.killing.kill(c.computer(2), dialog.selectedTasks());
    QCOMPARE(c.kills(2), QStringList{QStringLiteral("v01.killtask=browser.exe")});
}

// While the modal dialog shows computer 2's list, a list for computer 3 is requested. The titles
// show that it does not replace the open list. It is shown only after the kill on computer 2, and
// no kill reaches computer 3.
void TestTasks::secondListWaitsForTheOpenDialog() {
    Club c;
    QVERIFY(c.sim->start());
    ServerDesk desk{c.server(), &c.ui};
    TformTasksKill& dialog = desk.linkActions().tasksDialog();
    QSignalSpy reported(&c.link, &ClientLink::tasksListReceived);
    const QString second = ComputerDisplayName(c.computer(2));
    const QString third = ComputerDisplayName(c.computer(3));
    QStringList titles;
    // The dialog is modal: the steps run from a timer inside its event loop.
    int step = 0;
    int waited = 0;
    // Ticks every 20 ms and does nothing while the dialog is closed, so the steps start only once
    // the first list has opened it.
    QTimer operatorHands;
    QObject::connect(&operatorHands, &QTimer::timeout, [&] {
        if (!dialog.isVisible()) {
            return;
        }
        if (step == 0) {
            titles << dialog.windowTitle();
            c.killing.requestTasks(c.computer(3));
            step = 1;
        } else if (step == 1 && reported.count() == 2 && ++waited > 5) {
            titles << dialog.windowTitle();
            dialog.tasks()->item(0)->setSelected(true);
            c.sim->clearReceived();
            dialog.findChild<QPushButton*>(QStringLiteral("butKillSelTasks"))->click();
            step = 2;
        } else if (step == 2) {
            titles << dialog.windowTitle();
            dialog.reject();
            step = 3;
        }
    });
    operatorHands.start(20);
    // This list opens the dialog; QTRY_COMPARE keeps the event loop running, so the timer keeps
    // firing inside the dialog's own loop.
    c.killing.requestTasks(c.computer(2));
    QTRY_COMPARE(step, 3);
    QCOMPARE(titles.size(), 3);
    QVERIFY2(titles[0].endsWith(second) && titles[1].endsWith(second), qPrintable(titles[1]));
    QVERIFY(titles[2].endsWith(third));
    QCOMPARE(c.kills(2), QStringList{QStringLiteral("v01.killtask=browser.exe")});
    QVERIFY(c.kills(3).isEmpty());
}

// The session ended at ServerNow. Nothing is killed at 30 s, and at 31 s hl.exe is killed once.
// Ten seconds later nothing is repeated, because the pending kill has been used up.
void TestTasks::templateIsKilledOnceAfterTheSession() {
    Club c;
    QVERIFY(c.sim->start());
    TComputer& pc = c.computer(1);
    pc.killPending = true;
    pc.sessionEnd = c.core.gateway().ServerNow();
    c.sim->clearReceived();
    c.later(30);
    c.killing.autoKill();
    QVERIFY(c.kills(1).isEmpty());
    c.later(1);
    c.killing.autoKill();
    QCOMPARE(c.kills(1), QStringList{QStringLiteral("v01.killtask=hl.exe")});
    c.later(10);
    c.killing.autoKill();
    QCOMPARE(c.kills(1).size(), 1);

    pc.killPending = true;
    // Even with a kill pending and well past the delay, autoKill sends nothing while the option is
    // off.
    c.core.options().TasksTemplateAutoKill = false;
    c.later(60);
    c.killing.autoKill();
    QCOMPARE(c.kills(1).size(), 1);
    c.core.options().TasksTemplateAutoKill = true;
    c.killing.removeFromTemplate(QStringLiteral("hl.exe"));
    c.killing.autoKill();
    QCOMPARE(c.kills(1).size(), 1);  // an empty template sends nothing
}

// First it waits until computer 3 has reported a real version. Computer 1 is then made to look
// unreached ("..."), and computer 2 to run a version different from the server's. Column 1 holds
// the version and column 3 the comment. Computer 3 keeps its own version and gets no comment.
void TestTasks::remoteManagementComments() {
    Club c;
    QVERIFY(c.sim->start());
    QTRY_VERIFY(c.computer(3).extendedInfo[1] != QStringLiteral("..."));
    c.computer(1).extendedInfo = {QStringLiteral("..."), QStringLiteral("..."),
                                  QStringLiteral("..."), QStringLiteral("...")};
    c.computer(2).extendedInfo[1] = QStringLiteral("3.7.2000.0");
    TformRemoteManage dialog(c.core, c.club, c.link);
    dialog.redraw();
    QTreeWidget* list = dialog.clients();
    QCOMPARE(list->topLevelItemCount(), 3);
    QCOMPARE(list->topLevelItem(0)->text(3), Translate(QStringLiteral("NoLinkOrNoClient")));
    QCOMPARE(list->topLevelItem(1)->text(3), Translate(QStringLiteral("DiffClientAndServer")));
    QCOMPARE(list->topLevelItem(2)->text(1), QStringLiteral("3.7.2103.0"));
    QCOMPARE(list->topLevelItem(2)->text(3), QString());
    c.sim->clearReceived();
    list->topLevelItem(1)->setSelected(true);
    list->topLevelItem(2)->setSelected(true);
    // Rows 1 and 2 are computers 2 and 3, so computer 1 must hear nothing.
    dialog.sendToSelected(QStringLiteral("uninstall"));
    for (int n = 1; n <= 3; ++n) {
        c.serverSentAllTo(n);
    }
    // serverSentAllTo sends its own "v01.barrier" markers, so they are dropped before the dialog's
    // messages are compared.
    const QRegularExpression marker(QStringLiteral("^v01\\.barrier"));
    const auto heard = [&](int n) {
        QStringList got = c.sim->receivedBy(n);
        got.removeIf([&](const QString& m) { return marker.match(m).hasMatch(); });
        return got;
    };
    QCOMPARE(heard(2), QStringList{QStringLiteral("v01.uninstall")});
    QCOMPARE(heard(3), QStringList{QStringLiteral("v01.uninstall")});
    QVERIFY(heard(1).isEmpty());
}

QTEST_MAIN(TestTasks)
#include "tst_tasks.moc"
