// Time bought from an account at the desk costs less by the account's discount, as the database
// decides it: the stop the money buys, the money added, the charge at the stop and what the shift
// and period reports then count.
#include "accounts/zkaccounts.h"
#include "club/TClub.h"
#include "commands/SessionCommands.h"
#include "core/ZKServerCore.h"
#include "gateway/Gateway.h"
#include "support/ClubFixture.h"
#include "support/TestLanguage.h"
#include "support/TestServer.h"

#include <QtTest>

using namespace zk;
using namespace zk::test;

class TestDiscounts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTestLanguage()); }
    void init() { ZK_REQUIRE_DATABASE(); }
    void deskChargesAccountTimeAtItsDiscount();
};

void TestDiscounts::deskChargesAccountTimeAtItsDiscount() {
    TestDatabase db;
    ClubFixture club(db, 1);
    // The desk stops the session twenty minutes on by its own clock.
    db.store(QStringLiteral("MomentToleranceMinutes"), QStringLiteral("60"));
    db.admin(
        QStringLiteral("INSERT INTO accountsdiscount (summary, discount) "
                       "VALUES (50, 10), (100, 25), (150, 40)"));
    const int number = ClubFixture::addAccount(db, QStringLiteral("Bea"), QStringLiteral("pw"), 0);
    TestServer server;
    server.logOn(db, QStringLiteral("t_staff"));
    ZKServerCore& core = server.core();
    TClub& tclub = server.club();
    TAccountSystem& accounts = server.server().accounts();
    accounts.LoadAccounts(core.gateway());
    TAccount& account = accounts.at(accounts.IndexOfNumber(number));
    QCOMPARE(account.discount, 0);
    // Paid in at the desk, the accumulated total reaches the row of 100.
    core.guarded([&] { account.Pay(core.gateway(), 100); });
    QCOMPARE(account.discount, 25);

    TComputer& computer = tclub.computers().at(0);
    const auto minutesBought = [&] {
        tclub.ReloadSessions();
        return qRound((computer.session->stop - computer.session->start) * 1440);
    };
    TSession s;
    s.idClients = number;
    s.discount = account.discount;
    s.idComp = computer.id;
    s.idTarif = club.tariffId;
    s.payed = s.summa = 30;
    s.start = core.gateway().ServerNow().wholeSecond();
    QVERIFY(core.guarded([&] { server.server().commands().start(s); }));
    QCOMPARE(computer.session->discount, 25);
    QCOMPARE(minutesBought(), 40);  // 30 at 60 an hour, a quarter off

    server.clock.set(server.clock.localNow() + 20 * TDateTime::kMinute);
    QVERIFY(core.guarded([&] { server.server().commands().addMoney(computer, 15); }));
    QCOMPARE(minutesBought(), 60);
    QVERIFY(core.guarded([&] { server.server().commands().stop(computer); }));
    QVERIFY(server.ui.errors.isEmpty());

    // Twenty minutes cost 20 at the full price, 15 at the account's; the rest went back.
    QCOMPARE(db.admin(QStringLiteral("SELECT cost::numeric(10,2) FROM sessions WHERE idclients = "
                                     "$1::integer"),
                      {QString::number(number)}),
             QStringLiteral("15.00"));
    account.Reload(core.gateway());
    QCOMPARE(account.balance, 85.0);
    QCOMPARE(db.admin(QStringLiteral("SELECT sum(summa)::numeric(10,2) FROM accountsmoney "
                                     "WHERE idaccounts = $1::integer AND idsessions IS NOT NULL"),
                      {QString::number(number)}),
             QStringLiteral("-15.00"));

    // The shift takes the cash paid in and no cash for the account's time; the period counts
    // the time bought from the account as the money its parts took.
    const ResultSet shift = core.gateway().OpenQuery(
        ProcCall(QStringLiteral("ReportCurrent"))
            .dateTime(QStringLiteral("NewShiftPoint"), core.gateway().ServerNow()));
    QCOMPARE(shift.number(0, QStringLiteral("time")), 0.0);
    QCOMPARE(shift.number(0, QStringLiteral("accountspay")), 100.0);
    QCOMPARE(db.admin(QStringLiteral("SELECT sum(summa)::numeric(10,2) FROM "
                                     "zk_report_cash_moments('-infinity', 'infinity') "
                                     "WHERE kind = 'accounttime'")),
             QStringLiteral("45.00"));
}

QTEST_GUILESS_MAIN(TestDiscounts)
#include "tst_discounts.moc"
