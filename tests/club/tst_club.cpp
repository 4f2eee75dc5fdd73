// The club without a database: what the selection allows, what a session costs and how its
// stop is described.
#include "club/SelectionRules.h"
#include "club/TClub.h"
#include "core/ActionTable.h"
#include "core/ZKServerCore.h"
#include "support/DayTariff.h"
#include "support/TestLanguage.h"
#include "support/TestServer.h"
#include "tariffs/TariffTable.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace zk;
using namespace zk::test;

namespace {

// idTarif 0 is the repair tariff; a nonzero whole makes a packet, and a nonzero postpay makes the
// session post-paid.
TSession session(int idTarif, int whole = 0, int postpay = 0) {
    TSession s;
    s.idSessions = 1;
    s.idTarif = idTarif;
    s.whole = whole;
    s.postpay = postpay;
    return s;
}

// A computer is busy exactly when a session is given.
TComputer computer(bool vip, std::optional<TSession> s) {
    TComputer c;
    c.vip = vip;
    c.busy = s.has_value();
    c.session = s;
    return c;
}

}  // namespace

class TestClub : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTestLanguage()); }
    void selectionRules_data();
    void selectionRules();
    void sessionFigures_data();
    void sessionFigures();
    void stopDescriptions();
    void unspentPrepaidMoney();
};

// The expected string has one letter for each allowed action, in the order start, stop, move, add,
// free minute, repair, print, and '-' for each action not allowed.
void TestClub::selectionRules_data() {
    QTest::addColumn<QVector<TComputer>>("selected");
    QTest::addColumn<bool>("remote");
    QTest::addColumn<QString>("enabled");  // of start, stop, move, add, free minute, repair, print
    QTest::addColumn<bool>("shellMode");
    const TComputer free = computer(false, std::nullopt);
    const TComputer freeVip = computer(true, std::nullopt);
    const TComputer money = computer(false, session(1));
    // With nothing selected everything is off, shell mode included; every selection below allows
    // shell mode.
    QTest::newRow("nothing") << QVector<TComputer>{} << false << QStringLiteral("-------") << false;
    // A free computer allows start, free minute and repair, but not print.
    QTest::newRow("one free") << QVector<TComputer>{free} << false
                              << QStringLiteral("S---FRP").replace(u'P', u'-') << true;
    QTest::newRow("one money session")
        << QVector<TComputer>{money} << false << QStringLiteral("-SMA--P") << true;
    // Packet, post-paid and repair sessions all lose Add but keep stop, move and print.
    QTest::newRow("packet: no adding") << QVector<TComputer>{computer(false, session(1, 12))}
                                       << false << QStringLiteral("-SM---P") << true;
    QTest::newRow("post-paid: no adding") << QVector<TComputer>{computer(false, session(1, 0, 1))}
                                          << false << QStringLiteral("-SM---P") << true;
    QTest::newRow("repair: no adding") << QVector<TComputer>{computer(false, session(0))} << false
                                       << QStringLiteral("-SM---P") << true;
    // With remote control enabled, every selection action is off.
    QTest::newRow("remote mode") << QVector<TComputer>{money} << true << QStringLiteral("-------")
                                 << true;
    // A free and a busy computer together allow only move; every other selection of two or three
    // computers allows nothing.
    QTest::newRow("two, one busy")
        << QVector<TComputer>{free, money} << false << QStringLiteral("--M----") << true;
    QTest::newRow("two free") << QVector<TComputer>{free, free} << false
                              << QStringLiteral("-------") << true;
    QTest::newRow("VIP and not") << QVector<TComputer>{freeVip, money} << false
                                 << QStringLiteral("-------") << true;
    QTest::newRow("three") << QVector<TComputer>{free, money, free} << false
                           << QStringLiteral("-------") << true;
}

void TestClub::selectionRules() {
    QFETCH(QVector<TComputer>, selected);
    QFETCH(bool, remote);
    QFETCH(QString, enabled);
    QFETCH(bool, shellMode);
    // Every action is granted and remote control is switched off unless the row asks for it, so
    // only the selection and remote mode decide the result.
    ActionTable actions;
    for (int i = 0; i < kActionCount; ++i) {
        actions.GrantAction(Action(i));
    }
    if (!remote) {
        actions.SetActionEnabled(Action::fnRemoteControl, false);
    }
    // The pointers point into selected, which is left unchanged while they are used.
    QVector<const TComputer*> pointers;
    for (const TComputer& c : selected) {
        pointers.append(&c);
    }
    UpdateSelectionActions(actions, pointers, false, false);
    const Action names[] = {Action::fnCompStart,  Action::fnCompStop, Action::fnCompMove,
                            Action::fnCompAdd,    Action::fnRemont1,  Action::fnRemontLong,
                            Action::fnManualPrint};
    QString got;
    for (int i = 0; i < 7; ++i) {
        got += actions.ActionAllowed(names[i]) ? QChar(u"SSMAFRP"[i]) : QChar(u'-');
    }
    QCOMPARE(got, enabled);
    QCOMPARE(actions.ActionAllowed(Action::fnShellMode), shellMode);
}

// Started at 10:00 with now at 10:30 on the day tariff gives 30; balance is payed minus total.
void TestClub::sessionFigures_data() {
    QTest::addColumn<TSession>("s");
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("balance");
    // Started at 10:00, now 10:30: 30 minutes at 60 an hour.
    TSession money = session(1);
    money.payed = money.summa = 100;
    TSession printed = money;
    printed.printed = 2;            // 3 a page
    printed.traffic = 3 * 1048576;  // 5 a megabyte
    TSession post = session(1, 0, 1);
    TSession packet = session(1, 12);
    packet.payed = packet.summa = 50;
    TSession repair = session(0);
    repair.printed = 1;
    TSession heavy = money;
    heavy.traffic = 5ULL << 30;  // 5 GiB at 5 a megabyte: 25600, wrapped in 32 bits it was 5120
    TSession topped = money;     // an earlier part's 40 counts as spent
    topped.summa = 60;
    QTest::newRow("money") << money << 30.0 << 70.0;
    // 30 for time, 2 pages at 3 and 3 MB at 5 make 30+6+15 = 51, leaving 100-51 = 49.
    QTest::newRow("printing and traffic") << printed << 51.0 << 49.0;
    QTest::newRow("post-paid") << post << 30.0 << -30.0;
    // A packet costs its price of 50 whatever time has passed, leaving nothing.
    QTest::newRow("packet costs its price") << packet << 50.0 << 0.0;
    QTest::newRow("repair pays printing only") << repair << 3.0 << -3.0;
    // summa 60 of payed 100 means 40 went to earlier parts: 40+30 = 70, leaving 30.
    QTest::newRow("earlier parts are spent") << topped << 70.0 << 30.0;
    // 5 GiB is 5120 MB, at 5 that is 25600, plus 30 for time makes 25630, and the balance is
    // 100-25630.
    QTest::newRow("traffic past 4 GiB") << heavy << 25630.0 << -25530.0;
}

void TestClub::sessionFigures() {
    QFETCH(TSession, s);
    QFETCH(double, total);
    QFETCH(double, balance);
    s.start = TDateTime::encode(2026, 12, 14, 10, 0);
    s.stop = TDateTime::encode(2026, 12, 14, 12, 0);
    TOptions options;
    // A repair session is costed on the repair tariff, any other on the day tariff.
    const TTarif t = s.isRepair() ? repairTariff() : dayTariff();
    const SessionMoney m =
        sessionMoney(s, t, false, options, TDateTime::encode(2026, 12, 14, 10, 30));
    QVERIFY2(qAbs(m.totalCost - total) < 1e-9, qPrintable(QString::number(m.totalCost)));
    QVERIFY2(qAbs(m.balance - balance) < 1e-9, qPrintable(QString::number(m.balance)));
}

void TestClub::stopDescriptions() {
    TestServer server;
    server.clock.set(TDateTime::encode(2026, 12, 14, 10, 30));
    TClub& club = server.club();
    TTarif t = dayTariff();
    t.variants[0].cost = 72;  // 7 minutes cost 8.40
    club.tariffs().setTariffs({repairTariff(), t});
    TComputer c = computer(false, session(1));
    c.number = 7;
    c.session->payed = c.session->summa = 10;
    c.session->printed = 0;
    c.session->start = TDateTime::encode(2026, 12, 14, 10, 23);
    c.session->stop = TDateTime::encode(2026, 12, 14, 11, 0);
    const SessionMoney pre = club.money(c);
    QCOMPARE(moneyText(pre.totalCost), QStringLiteral("8.40"));
    const QString back = club.StopDescription(c, pre);
    QVERIFY2(back.endsWith(Translate(QStringLiteral("CompStopActionMoneyBack")) +
                           QStringLiteral(" 1.60 $")),
             qPrintable(back));
    // The description begins with the computer number and the clock's time.
    QVERIFY(back.startsWith(QStringLiteral("7 >> 14 dec 2026 10:30:0  / ")));
    c.session->postpay = 1;
    const QString get = club.StopDescription(c, club.money(c));
    QVERIFY2(get.endsWith(Translate(QStringLiteral("CompStopActionMoneyGet")) +
                          QStringLiteral(" 8.40 $")),
             qPrintable(get));
    c.session->postpay = 0;
    c.session->payed = c.session->summa = 8.4;
    // When the payment equals the cost, the description ends right after the separator.
    QVERIFY(club.StopDescription(c, club.money(c)).endsWith(QStringLiteral(" / ")));
}

// With the clock at 10:30, each session started at 10:00 has spent 30 at the day tariff.
void TestClub::unspentPrepaidMoney() {
    TestServer server;
    server.clock.set(TDateTime::encode(2026, 12, 14, 10, 30));
    TClub& club = server.club();
    club.tariffs().setTariffs({repairTariff(), dayTariff()});
    const auto busy = [&](int id, TSession s, double payed) {
        s.payed = s.summa = payed;
        s.start = TDateTime::encode(2026, 12, 14, 10, 0);
        s.stop = TDateTime::encode(2026, 12, 14, 12, 0);
        TComputer c = computer(false, s);
        c.id = id;
        club.computers().add(c);
    };
    busy(1, session(1), 100);        // 30 spent, 70 left
    busy(2, session(1), 40);         // 30 spent, 10 left
    busy(3, session(1, 0, 1), 200);  // post-paid: not counted
    busy(4, session(1, 12), 50);     // packet: not counted
    club.computers().add(computer(false, std::nullopt));
    // Only prepaid money sessions count: 70 + 10 = 80, leaving out the post-paid, packet and free
    // computers.
    QCOMPARE(club.UnspentPrepaid(), 80.0);
}

QTEST_GUILESS_MAIN(TestClub)
#include "tst_club.moc"
