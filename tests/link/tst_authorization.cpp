// A customer at a club computer, played by the simulator over real UDP: logging on with a prepaid
// account, asking tariffs and prices, ordering time from the balance and stopping it.
#include "accounts/AccountsGlue.h"
#include "accounts/AccountsWindowModel.h"
#include "accounts/zkaccounts.h"
#include "club/TClub.h"
#include "commands/SessionCommands.h"
#include "core/ZKServerCore.h"
#include "lang/ZKlangutils.h"
#include "link/ClientAuthorization.h"
#include "link/ClientLink.h"
#include "protocol/ZKProtocol.h"
#include "support/Barriers.h"
#include "support/ClubFixture.h"
#include "support/TestLanguage.h"
#include "support/TestServer.h"
#include "zkclientsim/ClientSimulator.h"

#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

using namespace zk;
using namespace zk::test;

namespace {

// A running desk over a database with accounts switched on, three computers, and two prepaid
// accounts: Alex with 100 and Poor with 10. Members are initialised in declaration order, so db
// exists before fixture uses it, and the references bind to the base before the constructor body
// runs.
struct Club : TestServer {
    TestDatabase db;
    ClubFixture fixture{db, 3};
    ZKServerCore& core = TestServer::core();
    TClub& club = TestServer::club();
    ClientLink& link = TestServer::link();
    TAccountSystem& accounts = server().accounts();
    ClientAuthorization& authorization = server().authorization();
    std::unique_ptr<ClientSimulator> sim;
    int alex = 0;
    int poor = 0;

    // Accounts are enabled and created before the simulator starts. The greeting traffic of all
    // three computers is waited out in both directions, and only then is it cleared, so each test
    // sees only the replies to its own messages.
    Club() : TestServer(Time::Running) {
        db.store(QStringLiteral("AccountSystem\\bEnabled"), QStringLiteral("1"));
        alex = account(QStringLiteral("Alex"), QStringLiteral("s3cret"), 100);
        poor = account(QStringLiteral("Poor"), QStringLiteral("pw"), 10);
        const SimulatorSettings settings = pairWithFreePorts(core.registry(), 3);
        sim = std::make_unique<ClientSimulator>(settings);
        logOn(db, QStringLiteral("t_staff"));
        sim->start();
        for (int n = 1; n <= 3; ++n) {
            serverTookAllFrom(n);  // its greeting is answered ...
            serverSentAllTo(n);    // ... and the answers are in
        }
        sim->clearReceived();
    }

    // A failing QVERIFY here returns from this helper only. The test is still marked failed, but
    // it runs on.
    void serverTookAllFrom(int n) { QVERIFY(test::serverTookAllFrom(*sim, events, n)); }
    void serverSentAllTo(int n) { QVERIFY(test::serverSentAllTo(link, *sim, n, computer(n).ip)); }

    int account(const QString& name, const QString& password, int money) {
        return ClubFixture::addAccount(db, name, password, money);
    }

    // Computers are numbered from 1 to match the simulator, while at() counts from 0.
    TComputer& computer(int n) { return club.computers().at(n - 1); }
    // The next message computer n gets whose keyword starts with `prefix`.
    QString reply(int n, const char* prefix) {
        // Every message carries the "v01." prefix. mid(4) strips it, so callers compare text such
        // as "auth_gostate1=0".
        const QString wanted = QStringLiteral("v01.") + QLatin1String(prefix);
        QString got;
        // An empty answer tells the caller's comparison that nothing came.
        (void)QTest::qWaitFor([&] {
            for (const QString& m : sim->receivedBy(n)) {
                if (m.startsWith(wanted)) {
                    got = m.mid(4);
                    return true;
                }
            }
            return false;
        });
        // The list is cleared whether or not a match came, so other messages that arrived
        // meanwhile are discarded too. Each call sees only what arrives after it.
        sim->clearReceived();
        return got;
    }
    // Logs the customer on at computer n and orders a sum of "Day" from his account.
    void orderAs(int n, const QString& name, const QString& password, const QString& sum) {
        // Each stage waits for its answer: gostate1 once the logon is allowed, gostate2 once
        // logged on, gostate3 once the session has started.
        authorization.allowLogon({computer(n).id});
        reply(n, "auth_gostate1");
        sim->logOn(n, name, password);
        reply(n, "auth_gostate2");
        sim->order(n, QStringLiteral("Day"), sum);
        reply(n, "auth_gostate3");
    }
    // A packet of the "Day" tariff on sale all day, once the desk has read it.
    int addAllDayPacket(const char* name, const char* price) {
        // A start and stop of '00:00' with ispacket 1 gives the packet a window across the whole
        // day. RETURNING id hands back the new row's id.
        const int id =
            db.admin(QStringLiteral("INSERT INTO tarifsvariants (idtarifs, name, start, "
                                    "stop, cost, ispacket) VALUES ($1, $2, '00:00', "
                                    "'00:00', $3::numeric, 1) RETURNING id"),
                     {QString::number(fixture.tariffId), QLatin1String(name), QLatin1String(price)})
                .toInt();
        const QString offer = QStringLiteral("Day-") + QLatin1String(name);
        // The lambda is needed because QTRY_VERIFY returns without a value on failure, which this
        // int function cannot do. The offer is listed as tariff name, '-', packet name in the
        // '/'-separated tariff list.
        [&] { QTRY_VERIFY(authorization.tariffList().split(u'/').contains(offer)); }();
        return id;
    }
    void logOnAt(int n, const QString& name, const QString& password) {
        authorization.allowLogon({computer(n).id});
        reply(n, "auth_gostate1");
        sim->logOn(n, name, password);
        reply(n, "auth_gostate2");
    }
    // What computer n hears of our own client's words, once it has its account again.
    QStringList ownWords(int n) {
        QStringList got;
        (void)QTest::qWaitFor([&] {
            got = sim->receivedBy(n);
            return !got.filter(QStringLiteral("v01.auth_gostate2=")).isEmpty();
        });
        sim->clearReceived();
        return got.filter(QStringLiteral("v01.zk_"));
    }
    int sessions() { return db.admin(QStringLiteral("SELECT count(*) FROM sessions")).toInt(); }
    int stoppedSessions() {
        return db.admin(QStringLiteral("SELECT count(*) FROM sessions WHERE stopped = 1")).toInt();
    }
    // Casting to numeric(10,2) makes balances exact strings such as "70.00".
    QString balance(int account) {
        return db.admin(
            QStringLiteral("SELECT balance::numeric(10,2) FROM accounts WHERE id = $1::integer"),
            {QString::number(account)});
    }
};

}  // namespace

class TestAuthorization : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTestLanguage()); }
    void init() { ZK_REQUIRE_DATABASE(); }
    void customerOrdersAndStopsFromTheBalance();
    void discountShowsAndBuysMoreTime();
    void threeWrongLogonsCloseTheScreen();
    void refusedOrdersAndStrangersChangeNothing();
    void refusalsSayWhyToOurOwnClient();
    void packetBoughtFromTheAccountOnce();
    void customerStopsOnlyHisOwnSession();
    void refusedStopKeepsTheSessionRunning();
    void passwordChecksNeitherBlockNorPileUp();
    void databaseFailuresFromTheNetworkBecomeEvents();
    void accountMadeByTheManagementLogsOn();
    void passwordChangedAtTheOfficeCountsAtOnce();
    void failedTriesOfANameWaitAMinuteKnownOrNot();
};

void TestAuthorization::customerOrdersAndStopsFromTheBalance() {
    Club c;
    QVERIFY(c.accounts.bEnabled);
    QVERIFY(c.core.accountSystemOn());
    c.authorization.allowLogon({c.computer(1).id});
    // The reply to a newly allowed logon is auth_gostate1=0, and the computer's state becomes
    // kAuthAllowed.
    QCOMPARE(c.reply(1, "auth_gostate1"), QStringLiteral("auth_gostate1=0"));
    QCOMPARE(c.computer(1).auth.state, int(kAuthAllowed));

    c.sim->logOn(1, QStringLiteral("Alex"), QStringLiteral("wrong"));
    QCOMPARE(c.reply(1, "auth_failedpass2"),
             QStringLiteral("auth_failedpass2=Incorrect name or password ..."));
    // The account number, even with a leading zero, logs on as well as the name.
    c.sim->logOn(1, QString::number(c.alex).prepend(u'0'), QStringLiteral("s3cret"));
    // The fields are balance/name/account id/discount.
    QCOMPARE(c.reply(1, "auth_gostate2"),
             QStringLiteral("auth_gostate2=100/Alex/%1/0").arg(c.alex));
    QCOMPARE(c.computer(1).auth.state, int(kAuthLoggedOn));

    c.sim->askTariffs(1);
    QCOMPARE(c.reply(1, "auth_rettarifs2"), QStringLiteral("auth_rettarifs2=Day"));
    // A price request for the night packet, which is not on sale at this hour, is answered by
    // restating the account instead of giving a price.
    c.sim->askCost(1, QStringLiteral("Day-night packet"), QStringLiteral("30"));
    QCOMPARE(c.reply(1, "auth_gostate2"),
             QStringLiteral("auth_gostate2=100/Alex/%1/0").arg(c.alex));
    c.sim->askCost(1, QStringLiteral("Day"), QStringLiteral("30"));
    QVERIFY(c.reply(1, "auth_retcosttime2").endsWith(QStringLiteral("/0")));

    // The 30 is taken from the balance as soon as the session starts: 100 becomes 70.00.
    c.sim->order(1, QStringLiteral("Day"), QStringLiteral("30"));
    QCOMPARE(c.reply(1, "auth_gostate3"), QStringLiteral("auth_gostate3"));
    QVERIFY(c.computer(1).busy);
    QCOMPARE(c.computer(1).session->idClients, c.alex);
    QCOMPARE(c.balance(c.alex), QStringLiteral("70.00"));

    // The same customer cannot log on at a second computer while his session runs.
    c.authorization.allowLogon({c.computer(2).id});
    c.sim->logOn(2, QStringLiteral("Alex"), QStringLiteral("s3cret"));
    QCOMPARE(c.reply(2, "auth_failedpass2"),
             QStringLiteral("auth_failedpass2=Account already logged..."));

    // Stopping frees the computer but keeps the customer logged on. A balance above 90 means fewer
    // than 10 of the 30 were kept, paying only for the minutes used.
    c.sim->stop(1);
    QCOMPARE(c.reply(1, "auth_orderstopok"), QStringLiteral("auth_orderstopok"));
    QTRY_VERIFY(!c.computer(1).busy);
    QCOMPARE(c.computer(1).auth.state, int(kAuthLoggedOn));
    const QString refunded = c.balance(c.alex);
    QVERIFY2(refunded.toDouble() > 90, qPrintable(refunded));  // only the minutes used were paid
    QCOMPARE(c.db.admin(QStringLiteral("SELECT count(*) FROM sessions WHERE stopped = 1")),
             QStringLiteral("1"));
    QVERIFY(c.ui.errors.isEmpty());
}

void TestAuthorization::discountShowsAndBuysMoreTime() {
    Club c;
    // A privileged account's own discount counts, not the table's row.
    c.db.admin(QStringLiteral("INSERT INTO accountsdiscount (summary, discount) VALUES (0, 10)"));
    c.db.admin(QStringLiteral("UPDATE accounts SET isprivileged = true, privilegeddiscount = 50 "
                              "WHERE id = $1::integer"),
               {QString::number(c.alex)});
    // The accounts are read again so the desk sees the privilege set just now in the database.
    c.accounts.LoadAccounts(c.core.gateway());
    c.authorization.allowLogon({c.computer(1).id});
    c.reply(1, "auth_gostate1");
    c.sim->logOn(1, QStringLiteral("Alex"), QStringLiteral("s3cret"));
    QCOMPARE(c.reply(1, "auth_gostate2"),
             QStringLiteral("auth_gostate2=100/Alex/%1/50").arg(c.alex));

    // 30 at 60 an hour buys an hour at half the price.
    c.sim->askCost(1, QStringLiteral("Day"), QStringLiteral("30"));
    // The reply has the form start/stop/discount. With 50 off at 60 an hour, 30 buys 60 minutes
    // instead of 30.
    const QStringList answer = c.reply(1, "auth_retcosttime2").section(u'=', 1).split(u'/');
    QCOMPARE(answer.size(), 3);
    QCOMPARE(answer[2], QStringLiteral("50"));
    QCOMPARE(ParseWireDate(answer[0]).secsTo(ParseWireDate(answer[1])), 3600);

    c.sim->order(1, QStringLiteral("Day"), QStringLiteral("30"));
    QCOMPARE(c.reply(1, "auth_gostate3"), QStringLiteral("auth_gostate3"));
    // The balance falls by the sum paid, 30, not by a discounted amount.
    QCOMPARE(c.balance(c.alex), QStringLiteral("70.00"));
    const TSession& s = *c.computer(1).session;
    QCOMPARE(s.discount, 50);
    // Start and stop are fractions of a day, so multiplying the difference by 1440 minutes gives
    // 60.
    QCOMPARE(qRound((s.stop - s.start) * 1440), 60);
    QVERIFY(c.ui.errors.isEmpty());
}

void TestAuthorization::threeWrongLogonsCloseTheScreen() {
    Club c;
    c.authorization.allowLogon({c.computer(2).id});
    for (int attempt = 0; attempt < 3; ++attempt) {
        c.sim->logOn(2, QStringLiteral("Alex"), QStringLiteral("guess"));
        QCOMPARE(c.reply(2, "auth_failedpass2"),
                 QStringLiteral("auth_failedpass2=Incorrect name or password ..."));
    }
    // QTRY_COMPARE is used because the close may land after the third refusal's reply.
    QTRY_COMPARE(c.computer(2).auth.state, int(kAuthClosed));
    QVERIFY(!c.events.filter(Translate(QStringLiteral("AuthClosedAfterFailures"))).isEmpty());
    // Allowed again, the count starts afresh.
    c.authorization.allowLogon({c.computer(2).id});
    c.sim->logOn(2, QStringLiteral("Alex"), QStringLiteral("guess"));
    // A failure after logon is allowed again leaves the state at kAuthAllowed, which shows the
    // failure count restarted.
    QVERIFY(!c.reply(2, "auth_failedpass2").isEmpty());
    QCOMPARE(c.computer(2).auth.state, int(kAuthAllowed));
    c.sim->logOn(2, QStringLiteral("Alex"), QStringLiteral("s3cret"));
    QVERIFY(!c.reply(2, "auth_gostate2").isEmpty());
    QCOMPARE(c.computer(2).auth.state, int(kAuthLoggedOn));
}

void TestAuthorization::refusedOrdersAndStrangersChangeNothing() {
    Club c;
    // No logon on this computer: an order does nothing.
    c.sim->order(3, QStringLiteral("Day"), QStringLiteral("30"));
    c.serverTookAllFrom(3);
    QVERIFY(!c.computer(3).busy);

    c.authorization.allowLogon({c.computer(3).id});
    c.sim->logOn(3, QStringLiteral("Poor"), QStringLiteral("pw"));
    QVERIFY(!c.reply(3, "auth_gostate2").isEmpty());
    // Poor's 10 cannot cover 30. The refusal restates the account unchanged and records an
    // AuthOrderRefused event.
    c.sim->order(3, QStringLiteral("Day"), QStringLiteral("30"));
    QCOMPARE(c.reply(3, "auth_gostate2"), QStringLiteral("auth_gostate2=10/Poor/%1/0").arg(c.poor));
    QVERIFY(!c.computer(3).busy);
    QVERIFY(!c.events.filter(Translate(QStringLiteral("AuthOrderRefused"))).isEmpty());
    QCOMPARE(c.balance(c.poor), QStringLiteral("10.00"));
    // Negative, non-numeric and oversized sums are each answered by restating the account, and
    // none of them moves money.
    for (const char* sum : {"-5", "abc", "1e9"}) {
        c.sim->order(3, QStringLiteral("Day"), QLatin1String(sum));
        QVERIFY(!c.reply(3, "auth_gostate2").isEmpty());
    }
    QCOMPARE(c.balance(c.poor), QStringLiteral("10.00"));
    QVERIFY(c.ui.errors.isEmpty());
    // Refusals raise no error and no notice boxes.
    QVERIFY(c.ui.notices.isEmpty());
}

void TestAuthorization::refusalsSayWhyToOurOwnClient() {
    Club c;
    // Computer 1 runs our own client; computer 2 a client of the original protocol.
    c.computer(1).signedLink = true;
    // Packets on sale all day, which the desk reads anew as the office saves them; the night
    // packet is not on sale at this hour.
    c.addAllDayPacket("all day", "8");
    c.addAllDayPacket("big", "150");
    c.logOnAt(1, QStringLiteral("Poor"), QStringLiteral("pw"));
    c.logOnAt(2, QStringLiteral("Alex"), QStringLiteral("s3cret"));
    // The currency follows each amount after a space, as in " 5.00" plus cur.
    const QString cur = u' ' + c.core.options().Currency;
    struct Case {
        const char* message;
        QString refusal;
    };
    // Each refusal has the form code/amount/text, with the amount empty for reasons that have
    // none. The cases below show that maximum is reported before money: 300 gets "maximum"
    // although 10 covers neither sum. A packet order whose sum is empty or below the price gets
    // "price".
    const QString tariff = QStringLiteral("tariff//") + Translate("AuthRefusedTariff");
    const QString notNow = QStringLiteral("notnow//") + Translate("AuthRefusedNotNow");
    const Case cases[] = {
        {"auth_querycosttime2=Nope/30", tariff},
        {"auth_querycosttime2=Day/1", QStringLiteral("minimum/5.00/") +
                                          Translate("ErrorCompStart1") + QStringLiteral(" 5.00") +
                                          cur},
        {"auth_ordergo2=Nope/30", tariff},
        {"auth_querycosttime2=Day-night packet/", notNow},
        {"auth_ordergo2=Day-night packet/100", notNow},
        // A packet's order carries the most the customer agreed to pay.
        {"auth_ordergo2=Day-all day/7.99", QStringLiteral("price/8.00/") +
                                               Translate("AuthRefusedPrice") +
                                               QStringLiteral(" 8.00") + cur},
        {"auth_ordergo2=Day-all day/", QStringLiteral("price/8.00/") +
                                           Translate("AuthRefusedPrice") + QStringLiteral(" 8.00") +
                                           cur},
        {"auth_ordergo2=Day-big/150", QStringLiteral("money//") + Translate("AuthRefusedMoney")},
        {"auth_ordergo2=Day/300", QStringLiteral("maximum/200.00/") + Translate("ErrorCompStart2") +
                                      QStringLiteral(" 200.00") + cur},
        {"auth_ordergo2=Day/30", QStringLiteral("money//") + Translate("AuthRefusedMoney")},
    };
    for (const Case& k : cases) {
        c.sim->send(1, QLatin1String(k.message));
        // The own client gets exactly one zk_refused message for each case. The older client gets
        // no zk_ message at all.
        QCOMPARE(c.ownWords(1), QStringList{QStringLiteral("v01.zk_refused=") + k.refusal});
        c.sim->send(2, QLatin1String(k.message));
        QCOMPARE(c.ownWords(2), QStringList());
    }
    // Blocking is done only in the database, with no reload. The refusal reason "blocked" shows
    // the order reads the block at that moment.
    c.db.admin(QStringLiteral("UPDATE accounts SET isblocked = true WHERE id = $1::integer"),
               {QString::number(c.poor)});
    c.sim->send(1, QStringLiteral("auth_ordergo2=Day/8"));
    QCOMPARE(c.ownWords(1), QStringList{QStringLiteral("v01.zk_refused=blocked//") +
                                        Translate("AuthRefusedBlocked")});
    QVERIFY(!c.computer(1).busy);
    QCOMPARE(c.balance(c.poor), QStringLiteral("10.00"));
    // Poor still has a single accountsmoney row, so none of the refused orders recorded a money
    // movement.
    QCOMPARE(c.db.admin(QStringLiteral("SELECT count(*) FROM accountsmoney WHERE idaccounts = $1"),
                        {QString::number(c.poor)}),
             QStringLiteral("1"));
}

void TestAuthorization::packetBoughtFromTheAccountOnce() {
    Club c;
    c.computer(1).signedLink = true;
    // 10 off a packet of 9.
    c.db.admin(QStringLiteral("INSERT INTO accountsdiscount (summary, discount) VALUES (0, 10)"));
    c.accounts.LoadAccounts(c.core.gateway());
    const int packet = c.addAllDayPacket("all day", "9");
    c.logOnAt(1, QStringLiteral("Alex"), QStringLiteral("s3cret"));
    c.sim->askTariffs(1);
    // The own client learns of the packets through a separate zk_packets message.
    QCOMPARE(c.reply(1, "zk_packets"), QStringLiteral("zk_packets=Day-all day"));

    // Another computer, where nobody logged on, orders in vain.
    const QString order = QStringLiteral("auth_ordergo2=Day-all day/8.10");
    c.sim->send(2, order);
    c.serverTookAllFrom(2);
    QVERIFY(!c.computer(2).busy);

    // "How much time?" needs no sum for a packet: its window and its price less the discount.
    c.sim->askCost(1, QStringLiteral("Day-all day"), QString());
    const QStringList answer = c.reply(1, "auth_retcosttime2").section(u'=', 1).split(u'/');
    // For a packet the reply is start/stop/discount/price. The '00:00' to '00:00' window spans 24
    // hours.
    QCOMPARE(answer.mid(2), QStringList({QStringLiteral("10"), QStringLiteral("8.10")}));
    QCOMPARE(ParseWireDate(answer[0]).secsTo(ParseWireDate(answer[1])), 24 * 3600);

    c.sim->send(1, order);
    QCOMPARE(c.reply(1, "auth_gostate3"), QStringLiteral("auth_gostate3"));
    QVERIFY(c.computer(1).busy);
    const TSession& s = *c.computer(1).session;
    QCOMPARE(s.idClients, c.alex);
    QCOMPARE(s.whole, packet);
    QCOMPARE(s.discount, 10);
    QCOMPARE(s.payed, 8.1);
    QCOMPARE(FormatWireDate(s.stop), answer[1]);  // it runs to the packet's end
    // 100 less 8.10 leaves 91.90.
    QCOMPARE(c.balance(c.alex), QStringLiteral("91.90"));
    // A single money row is linked to a session: a "session" charge of -8.10.
    QCOMPARE(c.db.admin(QStringLiteral("SELECT kind || ' ' || summa::numeric(10,2) FROM "
                                       "accountsmoney WHERE idsessions IS NOT NULL")),
             QStringLiteral("session -8.10"));
    // The cash report for the surrounding two hours counts the 8.10 as account time.
    QCOMPARE(c.db.admin(QStringLiteral(
                 "SELECT sum(summa)::numeric(10,2) FROM zk_report_cash_moments(localtimestamp - "
                 "interval '1 hour', localtimestamp + interval '1 hour') WHERE kind = "
                 "'accounttime'")),
             QStringLiteral("8.10"));

    // The datagram again, while the packet runs and after the desk stopped it: the logon was
    // for one order.
    c.sim->send(1, order);
    c.serverTookAllFrom(1);
    c.server().commands().stop(c.computer(1));
    QVERIFY(!c.computer(1).busy);
    c.sim->send(1, order);
    c.serverTookAllFrom(1);
    QVERIFY(!c.computer(1).busy);
    QCOMPARE(c.sessions(), 1);
    QCOMPARE(c.balance(c.alex), QStringLiteral("91.90"));
    QVERIFY(c.ui.errors.isEmpty());
}

void TestAuthorization::customerStopsOnlyHisOwnSession() {
    Club c;
    // A session of the desk's own on computer 1, with no account behind it. It is filled, started
    // and reloaded so the desk knows it as running.
    TSession guest;
    guest.idComp = c.computer(1).id;
    guest.idTarif = c.fixture.tariffId;
    guest.payed = guest.summa = 30;
    guest.start = guest.started = c.core.gateway().ServerNow();
    c.club.SessionFill(guest, false);
    c.club.StartSession(guest);
    c.club.ReloadSessions();
    c.sim->clearReceived();

    c.sim->stop(1);
    // The customer's stop is refused with an AuthStopNotOwn event. The session keeps running and
    // no stop is recorded.
    QTRY_VERIFY(c.events.last().startsWith(Translate("AuthStopNotOwn")));
    QVERIFY(c.computer(1).busy);
    QCOMPARE(c.stoppedSessions(), 0);
    c.serverSentAllTo(1);
    QVERIFY(c.sim->receivedBy(1).filter(QStringLiteral("auth_orderstopok")).isEmpty());
    // Instead of auth_orderstopok, the computer is sent its state again as a "v01.info" message.
    QVERIFY2(!c.sim->receivedBy(1).filter(QStringLiteral("v01.info")).isEmpty(),
             "the computer is told its state again");
}

void TestAuthorization::refusedStopKeepsTheSessionRunning() {
    Club c;
    c.orderAs(1, QStringLiteral("Alex"), QStringLiteral("s3cret"), QStringLiteral("30"));
    QVERIFY(c.computer(1).busy);
    // The right goes before the desk hears of it: the database refuses the stop itself.
    c.core.gateway().changes().stop();
    c.db.admin(QStringLiteral(
        "UPDATE functions SET roperators = 0, radmins = 0 WHERE name = 'fnCompStop'"));

    c.sim->stop(1);
    // The refused stop is answered by restating the account, 70 after the 30 paid.
    QCOMPARE(c.reply(1, "auth_gostate2"), QStringLiteral("auth_gostate2=70/Alex/%1/0").arg(c.alex));
    QVERIFY(c.events.last().startsWith(Translate("AuthStopFailed")));
    QVERIFY(c.computer(1).busy);
    QCOMPARE(c.stoppedSessions(), 0);
    QVERIFY(c.sim->receivedBy(1).filter(QStringLiteral("auth_orderstopok")).isEmpty());
    QVERIFY2(c.ui.errors.isEmpty(), "no box opens from the receive path");
}

void TestAuthorization::passwordChecksNeitherBlockNorPileUp() {
    Club c;
    // Blocking after three failures is switched off, so failures here never close a screen.
    c.accounts.bBlockIfLogonFailed3times = false;
    for (int n : {1, 2, 3}) {
        c.authorization.allowLogon({c.computer(n).id});
        c.serverSentAllTo(n);
    }
    c.sim->clearReceived();
    // This counts matching messages without clearing them, so counts add up until the next
    // clearReceived.
    const auto answers = [&](int n, const char* prefix) {
        return c.sim->receivedBy(n).filter(QStringLiteral("v01.") + QLatin1String(prefix)).size();
    };

    // While a password is being checked the desk answers everything else at once, and further
    // logons from the same computer are refused without a second check.
    c.sim->logOn(1, QStringLiteral("Alex"), QStringLiteral("s3cret"));
    c.sim->askTariffs(1);
    c.sim->logOn(1, QStringLiteral("Alex"), QStringLiteral("s3cret"));
    c.sim->logOn(1, QStringLiteral("Alex"), QStringLiteral("guess"));
    QTRY_COMPARE(answers(1, "auth_gostate2"), 1);
    const QStringList got = c.sim->receivedBy(1);
    QCOMPARE(answers(1, "auth_failedpass2"), 2);
    QVERIFY2(got.indexOf(QRegularExpression(QStringLiteral("v01.auth_rettarifs2.*"))) <
                 got.indexOf(QRegularExpression(QStringLiteral("v01.auth_gostate2.*"))),
             qPrintable(got.join(u' ')));
    QCOMPARE(c.computer(1).auth.state, int(kAuthLoggedOn));

    // A computer that used up its checks for the minute is refused even the right password,
    // without holding up any other computer.
    for (int attempt = 0; attempt < LogonThrottle::kPerComputerPerMinute; ++attempt) {
        c.sim->clearReceived();
        c.sim->logOn(2, QStringLiteral("Stranger %1").arg(attempt), QStringLiteral("guess"));
        QTRY_COMPARE(answers(2, "auth_failedpass2"), 1);
    }
    c.sim->clearReceived();
    c.sim->logOn(2, QStringLiteral("Poor"), QStringLiteral("pw"));
    // Computer 2 is refused even Poor's right password and stays at kAuthAllowed. Computer 3 logs
    // Poor on at the same time.
    c.sim->logOn(3, QStringLiteral("Poor"), QStringLiteral("pw"));
    QTRY_COMPARE(answers(3, "auth_gostate2"), 1);
    QCOMPARE(answers(2, "auth_failedpass2"), 1);
    QCOMPARE(answers(2, "auth_gostate2"), 0);
    QCOMPARE(c.computer(2).auth.state, int(kAuthAllowed));
    QVERIFY(c.ui.errors.isEmpty());
}

void TestAuthorization::databaseFailuresFromTheNetworkBecomeEvents() {
    Club c;
    c.authorization.allowLogon({c.computer(3).id});
    c.sim->logOn(3, QStringLiteral("Poor"), QStringLiteral("pw"));
    QVERIFY(!c.reply(3, "auth_gostate2").isEmpty());
    // The order is refused and so is the log entry that tells the operator why.
    c.db.admin(QStringLiteral("ALTER TABLE logs RENAME TO logs_away"));
    c.sim->order(3, QStringLiteral("Day"), QStringLiteral("30"));
    QCOMPARE(c.reply(3, "auth_gostate2"), QStringLiteral("auth_gostate2=10/Poor/%1/0").arg(c.poor));
    c.db.admin(QStringLiteral("ALTER TABLE logs_away RENAME TO logs"));
    QVERIFY(!c.events.filter(Translate(QStringLiteral("AuthOrderRefused"))).isEmpty());
    // The failed log write shows up as an error icon in the events, not as a box.
    QCOMPARE(c.icons.last(), int(kIconError));  // why the log entry failed
    QVERIFY2(c.ui.errors.isEmpty(), qPrintable(c.ui.errors.join(u'\n')));
    QVERIFY(!c.computer(3).busy);
}

void TestAuthorization::accountMadeByTheManagementLogsOn() {
    Club c;
    // A second desk on the same database, logged on as t_boss, creates the account through the
    // management window.
    TestServer boss(TestServer::Time::Running);
    boss.logOn(c.db, QStringLiteral("t_boss"));
    AccountsWindowModel window(boss.core().gateway(), boss.server().accounts(),
                               boss.core().console(), AccountsWindowModel::Mode::Manager);
    const int number = window.add();
    AccountsWindowModel::Edits e;
    e.name = QStringLiteral("Newbie");
    e.password = QStringLiteral("n3w pass");
    // The save carries the version read just before it.
    window.save(number, window.details(number).version, e);
    window.topUp(number, 40);
    // The desk reads the accounts at its next logon.
    c.accounts.LoadAll(c.core.gateway());

    c.authorization.allowLogon({c.computer(2).id});
    c.reply(2, "auth_gostate1");
    c.sim->logOn(2, QStringLiteral("Newbie"), QStringLiteral("n3w pass"));
    QCOMPARE(c.reply(2, "auth_gostate2"),
             QStringLiteral("auth_gostate2=40/Newbie/%1/0").arg(number));
}

void TestAuthorization::passwordChangedAtTheOfficeCountsAtOnce() {
    Club c;
    TestServer boss(TestServer::Time::Running);
    boss.logOn(c.db, QStringLiteral("t_boss"));
    AccountsWindowModel window(boss.core().gateway(), boss.server().accounts(),
                               boss.core().console(), AccountsWindowModel::Mode::Manager);
    AccountsWindowModel::Edits e;
    e.name = QStringLiteral("Alex");
    e.password = QStringLiteral("n3w pass");
    // The office saves a new password for Alex, and the desk does not reload its accounts.
    window.save(c.alex, window.details(c.alex).version, e);

    // The desk has not read the accounts again: the database checks the password as it is now.
    c.authorization.allowLogon({c.computer(1).id});
    c.reply(1, "auth_gostate1");
    c.sim->logOn(1, QStringLiteral("Alex"), QStringLiteral("s3cret"));
    // The old password already fails, because the check is made against the database.
    QCOMPARE(c.reply(1, "auth_failedpass2"),
             QStringLiteral("auth_failedpass2=Incorrect name or password ..."));
    // The account number with the new password logs on, and the balance of 100 is untouched.
    c.sim->logOn(1, QString::number(c.alex), QStringLiteral("n3w pass"));
    QCOMPARE(c.reply(1, "auth_gostate2"),
             QStringLiteral("auth_gostate2=100/Alex/%1/0").arg(c.alex));
}

void TestAuthorization::failedTriesOfANameWaitAMinuteKnownOrNot() {
    Club c;
    c.accounts.bBlockIfLogonFailed3times = false;
    const QString tooMany = QStringLiteral("auth_failedpass2=Too many tries, wait a minute ...");
    const QString wrong = QStringLiteral("auth_failedpass2=Incorrect name or password ...");
    // Alex exists and Nobody does not: a customer at the screen cannot tell them apart.
    const std::pair<int, QString> tries[] = {{1, QStringLiteral("Alex")},
                                             {2, QStringLiteral("Nobody")}};
    // Both names get the same replies: five plain failures, then "wait a minute" even for Alex's
    // right password. So the wait gives no hint which names exist.
    for (const auto& [n, name] : tries) {
        c.authorization.allowLogon({c.computer(n).id});
        c.reply(n, "auth_gostate1");
        for (int attempt = 0; attempt < 5; ++attempt) {
            c.sim->logOn(n, name, QStringLiteral("guess"));
            QCOMPARE(c.reply(n, "auth_failedpass2"), wrong);
        }
        c.sim->logOn(n, name, QStringLiteral("s3cret"));
        QCOMPARE(c.reply(n, "auth_failedpass2"), tooMany);
    }
    // The wait does not block the account, since blocking after failures is off for this test.
    QCOMPARE(c.db.admin(QStringLiteral("SELECT isblocked::text FROM accounts WHERE id = $1"),
                        {QString::number(c.alex)}),
             QStringLiteral("false"));

    // A minute later (the failures' clock moved back) the password works again.
    c.db.admin(
        QStringLiteral("UPDATE accountlogonfailures SET failed = failed - interval '1 min'"));
    c.sim->logOn(1, QStringLiteral("Alex"), QStringLiteral("s3cret"));
    QCOMPARE(c.reply(1, "auth_gostate2"),
             QStringLiteral("auth_gostate2=100/Alex/%1/0").arg(c.alex));
    QVERIFY(c.ui.errors.isEmpty());
}

QTEST_GUILESS_MAIN(TestAuthorization)
#include "tst_authorization.moc"
