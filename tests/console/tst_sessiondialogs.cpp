// The start and stop dialogs driven as an operator would, offscreen, against a real database.
#include "ClientLink.h"
#include "ClubFixture.h"
#include "FakeUi.h"
#include "SessionActions.h"
#include "TClub.h"
#include "TestLanguage.h"
#include "ZKServerCore.h"
#include "ZKlangutils.h"
#include "frmCompStart.h"
#include "frmCompStop.h"
#include "frmMain.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

using namespace zk;
using namespace zk::test;

namespace {

// Monday 14 December 2026: noon, when "Day" costs 60 an hour.
const TDateTime kNoon = TDateTime::encode(2026, 12, 14, 12, 0);

struct Desk {
    TestDatabase db;
    ClubFixture fixture{db, 3};
    QTemporaryDir home;
    FixedClock clock{TDateTime::fromQDateTime(QDateTime::currentDateTime())};
    RecordingBeeper beeper;
    ZKServerCore core{clock, ZkRegistry(home.filePath(QStringLiteral("z.conf"))), beeper};
    TClub club{core};
    ClientLink link{core, club};
    FakeUi ui;
    TformMain window{core, club};
    SessionActions actions{core, club, link, window};
    QStringList events;

    Desk() {
        QUdpSocket probe;
        probe.bind(QHostAddress::LocalHost, 0);
        core.registry().create();
        core.registry().RegWriteInteger(QStringLiteral("UdpServerPort"), probe.localPort());
        probe.close();
        core.setUi(&ui);
        QObject::connect(&core.console(), &TConsole::eventAdded, &core.console(),
                         [this](int, int, const QString& text) { events << text; });
        qputenv("ZK_DATABASE", db.name().toUtf8());
        const ConnectParams p = db.login(QStringLiteral("t_staff"));
        ui.logonDialog = [this, p] { return core.tryLogon({p.user, p.password, p.server}); };
        core.runAction(QStringLiteral("evLogon"));
        core.serverClock().SetServerClock(kNoon);
    }

    TComputer& computer(int number) { return club.computers().at(number - 1); }
    void at(TDateTime moment) { core.serverClock().SetServerClock(moment); }
};

template <class T>
T* child(QWidget& w, const char* name) {
    return w.findChild<T*>(QLatin1String(name));
}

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
};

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
    QTest::keyClicks(child<QLineEdit>(dialog, "editMoney"), QStringLiteral("300"));
    QTest::mouseClick(child<QPushButton>(dialog, "butOk"), Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    QCOMPARE(d.ui.notices.size(), 1);
    QCOMPARE(d.ui.notices[0].text,
             Translate(QStringLiteral("ErrorCompStart2")) + QStringLiteral(" 200 $"));
    QVERIFY(!d.ui.notices[0].offered);
}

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

    Desk only;
    only.core.options().OnlyPrePayMode = true;
    TformCompStart prepaid(only.core, only.club, only.computer(1).id);
    prepaid.show();
    QVERIFY(!child<QCheckBox>(prepaid, "cbPostPay")->isEnabled());
}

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

void TestSessionDialogs::okStartsTheSession() {
    Desk d;
    TformCompStart dialog(d.core, d.club, d.computer(3).id);
    dialog.show();
    QTest::keyClicks(child<QLineEdit>(dialog, "editMoney"), QStringLiteral("30"));
    QTest::mouseClick(child<QPushButton>(dialog, "butOk"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    d.actions.startSession(dialog.pending());
    QVERIFY2(d.ui.errors.isEmpty(), qPrintable(d.ui.errors.join(u'\n')));
    QVERIFY(d.computer(3).busy);
    QCOMPARE(qRound((d.computer(3).session->stop - kNoon) * 1440), 30);
    QVERIFY2(d.events.last().startsWith(Translate(QStringLiteral("ActionStart")) +
                                        QStringLiteral(" 3 >> ( 14 dec 2026 12:0:0")),
             qPrintable(d.events.last()));
    QCOMPARE(d.db.admin(QStringLiteral("SELECT payed FROM sessions")).toDouble(), 30.0);
}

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

    QTest::mouseClick(child<QPushButton>(pre, "butOk"), Qt::LeftButton);
    QCOMPARE(pre.result(), int(QDialog::Accepted));
    d.actions.stopSession(d.computer(1));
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

QTEST_MAIN(TestSessionDialogs)
#include "tst_sessiondialogs.moc"
