// The start and stop dialogs driven as an operator would, offscreen, against a real database.
#include "assembly/ServerDesk.h"
#include "club/TClub.h"
#include "console/SessionActions.h"
#include "console/frmCompAdd.h"
#include "console/frmCompManualPrint.h"
#include "console/frmCompStart.h"
#include "console/frmCompStop.h"
#include "console/frmMain.h"
#include "console/frmRemontLong.h"
#include "core/ZKServerCore.h"
#include "lang/ZKlangutils.h"
#include "link/ClientLink.h"
#include "support/Barriers.h"
#include "support/ClubFixture.h"
#include "support/TestLanguage.h"
#include "support/TestServer.h"
#include "zkclientsim/ClientSimulator.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUdpSocket>
#include <QtTest>

using namespace zk;
using namespace zk::test;

namespace {

// Monday 14 December 2026: noon, when "Day" costs 60 an hour.
const TDateTime kNoon = TDateTime::encode(2026, 12, 14, 12, 0);

// Members are built in declaration order. The fixture needs db, desk needs the server and ui, and
// window and commands are taken from objects built above them, so reordering these lines would
// hand out unbuilt objects.
struct Desk : TestServer {
    TestDatabase db;
    // The fixture's count of 3 matches the three simulated clients paired in the constructor and
    // the computer numbers 1 to 3 that the tests use.
    ClubFixture fixture{db, 3, 0, ClubFixture::Night::TenToSix};
    ZKServerCore& core = TestServer::core();
    TClub& club = TestServer::club();
    ClientLink& link = TestServer::link();
    ServerDesk desk{server(), &ui};
    TformMain& window = desk.window();
    SessionCommands& commands = server().commands();
    std::unique_ptr<ClientSimulator> sim;

    // Ports are paired against the core's registry before the simulator exists. Logon and the noon
    // clock come next, and the simulator starts last.
    explicit Desk(const char* login = "t_staff") {
        db.allowAnyMoment();  // the desk runs at a fixed noon
        const SimulatorSettings settings = pairWithFreePorts(core.registry(), 3);
        sim = std::make_unique<ClientSimulator>(settings);
        logOn(db, QLatin1String(login));
        core.serverClock().SetServerClock(kNoon);
        sim->start();
    }

    // Computer n is row n-1, so the list must already be in computer order, with one row per
    // computer, before rows are selected.
    void select(std::initializer_list<int> numbers) {
        auto* list = window.findChild<QTreeWidget*>(QStringLiteral("lvComps"));
        core.runAction(Action::evRedrawComps);
        core.runAction(Action::evRedrawComps);
        list->clearSelection();
        for (int n : numbers) {
            list->topLevelItem(n - 1)->setSelected(true);
        }
    }

    // Stop is start plus money minutes, which at 60 an hour is exactly what the money buys: 20
    // gives 20 minutes. The reload makes computer(number).session show the new session.
    void startMoney(int number, double money, TDateTime at = kNoon) {
        TSession s;
        s.idComp = computer(number).id;
        s.idTarif = fixture.tariffId;
        s.payed = s.summa = money;
        s.start = s.started = at;
        s.stop = at + money * TDateTime::kMinute;
        club.StartSession(s);
        club.ReloadSessions();
    }

    // What computer `number` has heard so far: a marker sent after it on the same path arrives
    // after everything before it.
    QStringList heard(int number, const char* containing) {
        // A marker that never arrives aborts the run. Without this, the empty list would satisfy
        // checks that a computer heard nothing.
        if (!test::serverSentAllTo(link, *sim, number, computer(number).ip)) {
            qFatal("the marker to computer %d never arrived", number);
        }
        return sim->receivedBy(number).filter(QLatin1String(containing));
    }

    // Computer numbers are 1-based, as in select().
    TComputer& computer(int number) { return club.computers().at(number - 1); }
    void at(TDateTime moment) { core.serverClock().SetServerClock(moment); }
};

template <class T>
T* child(QWidget& w, const char* name) {
    return w.findChild<T*>(QLatin1String(name));
}

// The duration is read as hours and minutes only, so 12.5 minutes reads "00:12".
QString timeLength(QWidget& dialog) {
    return child<QTimeEdit>(dialog, "dtpTimeLength")->time().toString(QStringLiteral("HH:mm"));
}

}  // namespace

class TestSessionDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTestLanguage()); }
    void init() { ZK_REQUIRE_DATABASE(); }
    void sumBuysTimeAndTypingIsCleaned();
    void durationSetsTheRoundedPrice();
    void limitsKeepTheDialogOpen();
    void postPaidLocksTheSum();
    void packetAtNightRunsToItsEnd();
    void computerTakenMeanwhileClosesAsCancel();
    void okStartsTheSession();
    void stopDialogShowsTheBillAndStops();
    void addMoneyKeepsToItsLimits();
    void manualPrintAddsPages();
    void moveCarriesSessionSoundAndLogon();
    void repairsKeepTheComputerBusy();
    void machineCommandsReachTheSelection();
    void clearingStatisticsAsksTwice();
};

// "12,5" becomes "12.5", which at 60 an hour buys 12.5 minutes, shown as 00:12. A second point and
// a letter both leave the text as it was. ".5" gains its leading zero, but 0.5 buys too little for
// OK.
void TestSessionDialogs::sumBuysTimeAndTypingIsCleaned() {
    Desk d;
    TformCompStart dialog(d.core, d.club, d.computer(1).id);
    dialog.show();
    auto* money = child<QLineEdit>(dialog, "editMoney");
    QTest::keyClicks(money, QStringLiteral("12,5"));
    QCOMPARE(money->text(), QStringLiteral("12.5"));
    QCOMPARE(timeLength(dialog), QStringLiteral("00:12"));
    QVERIFY(child<QPushButton>(dialog, "butOk")->isEnabled());
    QTest::keyClicks(money, QStringLiteral("."));
    QCOMPARE(money->text(), QStringLiteral("12.5"));
    QTest::keyClicks(money, QStringLiteral("x"));
    QCOMPARE(money->text(), QStringLiteral("12.5"));
    money->clear();
    QTest::keyClicks(money, QStringLiteral(".5"));
    QCOMPARE(money->text(), QStringLiteral("0.5"));
    QVERIFY2(!child<QPushButton>(dialog, "butOk")->isEnabled(), "below the minimum buys no time");
    QCOMPARE(dialog.pending().idTarif, d.fixture.tariffId);
    QCOMPARE(child<QLineEdit>(dialog, "editComputer")->text(), QStringLiteral("1"));
}

// The second hours entry is 1:30. At 60 an hour, 90 minutes cost 90.00 and move the stop to noon
// plus 90 minutes. The first minutes entry, 10 minutes, then prices the session at 10.00.
void TestSessionDialogs::durationSetsTheRoundedPrice() {
    Desk d;
    TformCompStart dialog(d.core, d.club, d.computer(1).id);
    dialog.show();
    const QList<QAction*> hours = child<QMenu>(dialog, "PopupHours")->actions();
    hours[1]->trigger();  // 1:30
    QCOMPARE(timeLength(dialog), QStringLiteral("01:30"));
    QCOMPARE(child<QLineEdit>(dialog, "editMoney")->text(), QStringLiteral("90.00"));
    QCOMPARE(child<QDateTimeEdit>(dialog, "dtpStop")->dateTime(),
             (kNoon + 90 * TDateTime::kMinute).toQDateTime());
    child<QMenu>(dialog, "PopupMinuts")->actions()[0]->trigger();  // 10 minutes
    QCOMPARE(child<QLineEdit>(dialog, "editMoney")->text(), QStringLiteral("10.00"));
}

void TestSessionDialogs::limitsKeepTheDialogOpen() {
    Desk d;
    TformCompStart dialog(d.core, d.club, d.computer(1).id);
    dialog.show();
    // A sum of 300 is over the limit: OK leaves the dialog open and gives one notice that names
    // the 200 limit.
    QTest::keyClicks(child<QLineEdit>(dialog, "editMoney"), QStringLiteral("300"));
    QTest::mouseClick(child<QPushButton>(dialog, "butOk"), Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    QCOMPARE(d.ui.notices.size(), 1);
    QCOMPARE(d.ui.notices[0].text,
             Translate(QStringLiteral("ErrorCompStart2")) + QStringLiteral(" 200 $"));
    QVERIFY(!d.ui.notices[0].offered);
}

// Post-pay fills in the 200 limit and locks the sum and the hours button. At 60 an hour, 200 is 3
// h 20 min, so "03:20". Unchecking clears the sum and unlocks it.
void TestSessionDialogs::postPaidLocksTheSum() {
    Desk d;
    TformCompStart dialog(d.core, d.club, d.computer(1).id);
    dialog.show();
    auto* post = child<QCheckBox>(dialog, "cbPostPay");
    auto* money = child<QLineEdit>(dialog, "editMoney");
    QVERIFY(post->isEnabled());
    post->click();
    QCOMPARE(money->text(), QStringLiteral("200"));
    QVERIFY(!money->isEnabled());
    QVERIFY(!child<QPushButton>(dialog, "butHours")->isEnabled());
    QCOMPARE(timeLength(dialog), QStringLiteral("03:20"));
    QVERIFY(dialog.pending().isPostpay());
    post->click();
    QCOMPARE(money->text(), QString());
    QVERIFY(money->isEnabled());

    // A second desk with OnlyPrePayMode set gets a post-pay box that cannot be ticked.
    Desk only;
    only.core.options().OnlyPrePayMode = true;
    TformCompStart prepaid(only.core, only.club, only.computer(1).id);
    prepaid.show();
    QVERIFY(!child<QCheckBox>(prepaid, "cbPostPay")->isEnabled());
}

// At 23:30 on the Monday, the list offers the night packet as its second row. Choosing it runs the
// session to 06:00 the next day at its fixed 100.00 and locks both the sum and post-pay. Choosing
// the first row again brings back the typed 20 and clears whole.
void TestSessionDialogs::packetAtNightRunsToItsEnd() {
    Desk d;
    d.at(TDateTime::encode(2026, 12, 14, 23, 30));
    TformCompStart dialog(d.core, d.club, d.computer(1).id);
    dialog.show();
    auto* list = child<QListWidget>(dialog, "lvTarifs");
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(1)->text(), QStringLiteral("Day-night packet"));
    auto* money = child<QLineEdit>(dialog, "editMoney");
    QTest::keyClicks(money, QStringLiteral("20"));
    list->setCurrentRow(1);
    QCOMPARE(child<QDateTimeEdit>(dialog, "dtpStop")->dateTime(),
             TDateTime::encode(2026, 12, 15, 6, 0).toQDateTime());
    QCOMPARE(money->text(), QStringLiteral("100.00"));
    QVERIFY(!money->isEnabled());
    QVERIFY(!child<QCheckBox>(dialog, "cbPostPay")->isEnabled());
    QCOMPARE(dialog.pending().whole, d.fixture.packetId);
    list->setCurrentRow(0);
    QCOMPARE(money->text(), QStringLiteral("20"));
    QVERIFY(money->isEnabled());
    QCOMPARE(dialog.pending().whole, 0);
}

// A session started elsewhere on computer 2 while its start dialog is open makes the next tick()
// close the dialog as Rejected.
void TestSessionDialogs::computerTakenMeanwhileClosesAsCancel() {
    Desk d;
    TformCompStart dialog(d.core, d.club, d.computer(2).id);
    dialog.show();
    TSession other;
    other.idComp = d.computer(2).id;
    other.idTarif = d.fixture.tariffId;
    other.payed = other.summa = 10;
    other.start = other.started = kNoon;
    other.stop = kNoon + 10 * TDateTime::kMinute;
    d.club.StartSession(other);
    d.club.ReloadSessions();
    dialog.tick();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

// Thirty typed at 60 an hour gives a stop 30 minutes after noon. The log line carries the computer
// number and the noon start, and the database stores the 30 paid.
void TestSessionDialogs::okStartsTheSession() {
    Desk d;
    TformCompStart dialog(d.core, d.club, d.computer(3).id);
    dialog.show();
    QTest::keyClicks(child<QLineEdit>(dialog, "editMoney"), QStringLiteral("30"));
    QTest::mouseClick(child<QPushButton>(dialog, "butOk"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    d.commands.start(dialog.pending());
    QVERIFY2(d.ui.errors.isEmpty(), qPrintable(d.ui.errors.join(u'\n')));
    QVERIFY(d.computer(3).busy);
    // The TDateTime difference is in days; times 1440 gives minutes.
    QCOMPARE(qRound((d.computer(3).session->stop - kNoon) * 1440), 30);
    QVERIFY2(d.events.last().startsWith(Translate(QStringLiteral("ActionStart")) +
                                        QStringLiteral(" 3 >> ( 14 dec 2026 12:0:0")),
             qPrintable(d.events.last()));
    QCOMPARE(d.db.admin(QStringLiteral("SELECT payed FROM sessions")).toDouble(), 30.0);
}

// Both sessions began 32 minutes before noon. The pre-paid 50 has used 32, so 18.00 goes back, and
// its bill has three lines. The post-paid session owes the 32.00 used, with two lines. The reload
// comes once, after both sessions start.
void TestSessionDialogs::stopDialogShowsTheBillAndStops() {
    Desk d;
    const auto start = [&](int number, int postpay, double money) {
        TSession s;
        s.idComp = d.computer(number).id;
        s.idTarif = d.fixture.tariffId;
        s.postpay = postpay;
        s.payed = s.summa = money;
        s.start = s.started = kNoon - 32 * TDateTime::kMinute;
        s.stop = kNoon + 60 * TDateTime::kMinute;
        d.club.SessionFill(s, d.computer(number).vip);
        d.club.StartSession(s);
    };
    start(1, 0, 50);
    start(2, 1, 200);
    d.club.ReloadSessions();

    TformCompStop pre(d.core, d.club, d.computer(1).id);
    pre.show();
    QCOMPARE(pre.actionText(), Translate(QStringLiteral("CompStopActionMoneyBack")));
    QCOMPARE(pre.resultText(), QStringLiteral("18.00 $"));
    QCOMPARE(pre.billText().split(u'\n').size(), 3);
    TformCompStop post(d.core, d.club, d.computer(2).id);
    post.show();
    QCOMPARE(post.actionText(), Translate(QStringLiteral("CompStopActionMoneyGet")));
    QCOMPARE(post.resultText(), QStringLiteral("32.00 $"));
    QCOMPARE(post.billText().split(u'\n').size(), 2);

    // The stopped pre-paid session frees computer 1, leaves a kill pending there, and is stored as
    // stopped but not stopped automatically.
    QTest::mouseClick(child<QPushButton>(pre, "butOk"), Qt::LeftButton);
    QCOMPARE(pre.result(), int(QDialog::Accepted));
    d.commands.stop(d.computer(1));
    QVERIFY2(d.ui.errors.isEmpty(), qPrintable(d.ui.errors.join(u'\n')));
    QVERIFY(!d.computer(1).busy);
    QVERIFY(d.computer(1).killPending);
    QVERIFY(d.events.last().startsWith(Translate(QStringLiteral("ActionStop")) +
                                       QStringLiteral(" 1 >> ")));
    QCOMPARE(d.db.admin(QStringLiteral(
                 "SELECT stopped || '/' || autostop FROM sessions WHERE postpay = 0")),
             QStringLiteral("1/0"));

    // The other session ends meanwhile: its dialog closes by itself.
    d.at(kNoon + 300 * TDateTime::kMinute);
    d.club.ReloadSessions();
    post.refresh();
    QVERIFY(!post.isVisible());
    QCOMPARE(post.result(), int(QDialog::Rejected));
}

void TestSessionDialogs::addMoneyKeepsToItsLimits() {
    Desk d;
    d.startMoney(1, 20);
    TformCompAdd dialog(d.core, d.club, d.computer(1).id);
    dialog.show();
    auto* money = child<QLineEdit>(dialog, "editMoney");
    auto* ok = child<QPushButton>(dialog, "butOk");
    // The sums 0.5 and 150 fall outside the 1 to 100 the notice gives, so OK leaves the dialog
    // open both times.
    for (const char* refused : {"0.5", "150"}) {
        money->clear();
        QTest::keyClicks(money, QLatin1String(refused));
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(dialog.isVisible());
    }
    QCOMPARE(d.ui.notices.size(), 2);
    QCOMPARE(d.ui.notices[0].text,
             Translate(QStringLiteral("ErrorCompAdd1")) + QStringLiteral(" 1 ") +
                 Translate(QStringLiteral("ErrorCompAdd2")) + QStringLiteral(" 100"));
    // Adding 100 to the 20 already paid gives 120, and the log line ends with the sum added.
    money->clear();
    QTest::keyClicks(money, QStringLiteral("100"));
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    d.commands.addMoney(d.computer(1), dialog.sum());
    QVERIFY2(d.ui.errors.isEmpty(), qPrintable(d.ui.errors.join(u'\n')));
    QCOMPARE(d.computer(1).session->payed, 120.0);
    QVERIFY(d.events.last().startsWith(Translate(QStringLiteral("AddComp")) +
                                       QStringLiteral(" 1 >> ")));
    QVERIFY(d.events.last().endsWith(QStringLiteral(" / 100.00 $")));

    // A session that ends while the dialog is open closes it.
    TformCompAdd late(d.core, d.club, d.computer(1).id);
    late.show();
    d.commands.stop(d.computer(1));
    // QTRY_VERIFY keeps processing events until the dialog hides or its timeout runs out.
    QTRY_VERIFY(!late.isVisible());
}

void TestSessionDialogs::manualPrintAddsPages() {
    Desk d;
    d.startMoney(2, 30);
    TformCompManualPrint dialog(d.core, d.club, d.computer(2).id);
    dialog.show();
    child<QSpinBox>(dialog, "sePages")->setValue(3);
    // Three pages show 9, which is 3 a page here. The pages, not the sum, go to manualPrint.
    QCOMPARE(child<QLineEdit>(dialog, "editMoney")->text(), QStringLiteral("9"));
    QTest::mouseClick(child<QPushButton>(dialog, "butOk"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    d.commands.manualPrint(d.computer(2), dialog.pages());
    QCOMPARE(d.computer(2).session->printed, 3);
    QVERIFY(d.events.last().contains(QStringLiteral(" > ") + Translate(QStringLiteral("Printed")) +
                                     QStringLiteral(" 3 ")));
}

void TestSessionDialogs::moveCarriesSessionSoundAndLogon() {
    Desk d;
    // The database splits a moved session at its own clock: this desk works at that clock, not
    // at its usual noon, or the move would fall outside the session whenever the test runs.
    const TDateTime now = d.core.serverClock().RealServerNow();
    d.at(now);
    d.startMoney(1, 30, now);
    // The session id, the logon state and the name are set before the move, so the checks below
    // can see them carried to computer 2.
    const int session = d.computer(1).session->idSessions;
    d.computer(1).auth.state = kAuthLoggedOn;
    d.computer(1).auth.name = QStringLiteral("Ivan");
    d.sim->clearReceived();
    d.commands.move(d.computer(1).id, d.computer(2).id);
    // The clock moves a minute on before the reload, so the reload sees the session after the
    // move.
    d.at(now + TDateTime::kMinute);
    d.club.ReloadSessions();
    QVERIFY(!d.computer(1).busy);
    QCOMPARE(d.computer(2).session->idSessions, session);
    QCOMPARE(d.computer(2).auth.name, QStringLiteral("Ivan"));
    // Only the computer left behind hears the move command; computer 2 hears none.
    QCOMPARE(d.heard(1, "movetoothercomp").size(), 1);
    QCOMPARE(d.heard(2, "movetoothercomp").size(), 0);
    QVERIFY2(!d.events.filter(Translate(QStringLiteral("MoveComp")) + QStringLiteral(" 1<->2"))
                  .isEmpty(),
             qPrintable(d.events.join(u'\n')));

    // Starting the move from the window with one computer selected gives the hlpMoveComp notice.
    d.select({1});
    d.core.actions().GrantAction(Action::fnCompMove);
    d.core.actions().SetActionEnabled(Action::fnCompMove, true);
    d.core.runAction(Action::fnCompMove);
    QCOMPARE(d.ui.notices.last().text, Translate(QStringLiteral("hlpMoveComp")));
}

void TestSessionDialogs::repairsKeepTheComputerBusy() {
    Desk d;
    // freeMinute leaves computer 1 busy with a repair session, shown under the repair caption.
    d.commands.freeMinute(d.computer(1));
    QVERIFY(d.computer(1).busy);
    QVERIFY(d.computer(1).session->isRepair());
    QCOMPARE(d.club.tariffTextOf(*d.computer(1).session), Translate(QStringLiteral("subRemont")));
    QVERIFY(d.events.last().startsWith(Translate(QStringLiteral("GoRemont1")) +
                                       QStringLiteral(" >> 1 ")));

    TformRemontLong dialog(QStringLiteral("2"));
    dialog.show();
    auto* reason = child<QLineEdit>(dialog, "editRemontReason");
    auto* ok = child<QPushButton>(dialog, "butOk");
    // "fans" and then "fans'" both leave OK disabled; "Fan; noisy!" enables it.
    QTest::keyClicks(reason, QStringLiteral("fans"));
    QVERIFY(!ok->isEnabled());
    QTest::keyClicks(reason, QStringLiteral("'"));
    QVERIFY(!ok->isEnabled());
    reason->setText(QStringLiteral("Fan; noisy!"));
    QVERIFY(ok->isEnabled());
    d.commands.longRepair(d.computer(2), dialog.reason());
    QVERIFY(d.computer(2).busy);
    // The stored reason has ';' and '!' replaced by '*'. The long repair stops 360 minutes, six
    // hours, after noon.
    QCOMPARE(d.computer(2).session->description, QStringLiteral("Fan* noisy*"));
    QCOMPARE(qRound((d.computer(2).session->stop - kNoon) * 1440), 360);
}

void TestSessionDialogs::machineCommandsReachTheSelection() {
    Desk d;
    // With shell mode set to runpad, turning it on for all three selected computers sends each of
    // them exactly one shell-mode line.
    d.core.clientOptions().sShellMode = QStringLiteral("runpad");
    d.select({1, 2, 3});
    d.sim->clearReceived();
    d.window.findChild<QAction*>(QStringLiteral("mnuShellModeOn"))->trigger();
    for (int n = 1; n <= 3; ++n) {
        QCOMPARE(d.heard(n, "shellmode"), QStringList{QStringLiteral("v01.shellmode=RunPad1")});
    }
    d.select({2});
    d.window.findChild<QAction*>(QStringLiteral("mnuRestart"))->trigger();
    // The anchored pattern counts only lines that are exactly v01.restart, not longer lines that
    // merely contain it. Computer 2, the selection, hears one; computer 1 hears none.
    QCOMPARE(d.heard(2, "v01.restart")
                 .filter(QRegularExpression(QStringLiteral("^v01.restart$")))
                 .size(),
             1);
    QVERIFY(d.heard(1, "v01.restart")
                .filter(QRegularExpression(QStringLiteral("^v01.restart$")))
                .isEmpty());
}

void TestSessionDialogs::clearingStatisticsAsksTwice() {
    // Logs on as t_boss instead of the default t_staff.
    Desk d("t_boss");
    // An old line of a shift that was closed since: the clearing may take it.
    d.db.admin(
        QStringLiteral("INSERT INTO logs (moment, prioritet, message, idusers, recorded) SELECT "
                       "localtimestamp(0), 1, 'old', min(id), localtimestamp(0) - interval '1 "
                       "hour' FROM users"));
    // The shift closed a minute ago, and the log line was recorded an hour ago, so the line
    // predates the last closed shift.
    d.db.admin(
        QStringLiteral("INSERT INTO shifts (moment, summa, operator) SELECT localtimestamp(0) - "
                       "interval '1 minute', 0, min(id) FROM users"));
    const QString logs = d.db.admin(QStringLiteral("SELECT count(*) FROM logs"));
    // With the answer "no", the log count stays as it was. With "yes", the old line goes, and the
    // clearing is logged with the login name.
    d.ui.yes = false;
    d.core.runAction(Action::fnClearStatistics);
    QCOMPARE(d.db.admin(QStringLiteral("SELECT count(*) FROM logs")), logs);
    d.ui.yes = true;
    d.core.runAction(Action::fnClearStatistics);
    QVERIFY2(d.ui.errors.isEmpty(), qPrintable(d.ui.errors.join(u'\n')));
    QCOMPARE(d.db.admin(QStringLiteral("SELECT count(*) FROM logs WHERE message = 'old'")),
             QStringLiteral("0"));
    QCOMPARE(d.events.last(),
             Translate(QStringLiteral("ClearedStats")) + QStringLiteral(" t_boss"));
}

QTEST_MAIN(TestSessionDialogs)
#include "tst_sessiondialogs.moc"
