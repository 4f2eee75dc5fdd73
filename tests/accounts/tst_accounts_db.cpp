// Accounts against a real club database: created, edited, paid into and out of; the password
// stays a hash everywhere, and the database checks logons with it.
#include "accounts/PasswordHash.h"
#include "accounts/zkaccounts.h"
#include "gateway/Gateway.h"
#include "support/CustomerLogonCheck.h"
#include "support/FailureOf.h"
#include "support/GatewaySession.h"
#include "support/TestDatabase.h"

#include <QtTest>

using namespace zk;
using zk::test::customerLogon;
using zk::test::failureOf;
using zk::test::GatewaySession;
using zk::test::TestDatabase;

class TestAccountsDb : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init before every test function, so ZK_REQUIRE_DATABASE is applied to each
    // test on its own rather than once for the class.
    void init() { ZK_REQUIRE_DATABASE(); }
    void accountLifeWithMoney();
    void passwordStoredBeforeLogsOnAsItDid();
};

// Follows one account on a fresh database, logged in as t_boss, from creation through password,
// money and removal, and checks that the password is held only in hashed form.
void TestAccountsDb::accountLifeWithMoney() {
    TestDatabase db;
    SystemClock local;
    ServerClock clock(local);
    Gateway gateway(clock);
    // The test goes on only when connectTo's result is false-valued.
    QVERIFY(!gateway.connectTo(db.login(QStringLiteral("t_boss"))));
    TAccountSystem system;
    system.LoadAll(gateway);
    // The new database holds no accounts, so the count after removal at the end can be compared
    // with zero.
    QCOMPARE(system.count(), 0);

    TAccount& a = system.NewAccount(gateway);
    QVERIFY(a.id > 0);
    QVERIFY(!a.hasPassword);
    QCOMPARE(a.ReadCodes(gateway).size(), 80);
    a.name = QStringLiteral("Ирина");
    a.isenabled = true;
    // The quotes and backslash would break any step that pasted the password into SQL text, and
    // "secret" is the word the dump search looks for.
    const QString clear = QStringLiteral("very 'secret' \\ pw");
    // Store takes the version the account was read at; hasPassword is only checked after Reload
    // reads the row back.
    a.Store(gateway, a.version, clear);
    a.Reload(gateway);
    QVERIFY(a.hasPassword);
    GatewaySession desk(db, QStringLiteral("t_staff"));
    // A logon by name and a logon by the account number as text both resolve to the same id.
    QCOMPARE(customerLogon(desk.gateway, {QStringLiteral("Ирина"), 0, QString(), clear}), a.id);
    QCOMPARE(customerLogon(desk.gateway, {QString::number(a.id), 0, QString(), clear}), a.id);
    // One trailing space makes the logon fail with -1, so the password is compared exactly and is
    // not trimmed.
    QCOMPARE(customerLogon(desk.gateway, {QStringLiteral("Ирина"), 0, QString(), clear + u' '}),
             -1);

    // No trace of the clear password anywhere the database keeps text.
    const QString dump = db.admin(QStringLiteral(
        "SELECT string_agg(t, ' ') FROM (SELECT password AS t FROM accounts UNION ALL "
        "SELECT message FROM logs UNION ALL SELECT value FROM registry) x"));
    // "secret" is part of the clear password, so finding it in a password, log message or registry
    // value would mean clear text was stored.
    QVERIFY(!dump.contains(QStringLiteral("secret")));
    // Calling AccountsUpdate directly with the clear text as the password is refused as
    // InvalidValue instead of being stored.
    QCOMPARE(failureOf([&] {
                 gateway.ExecProc(ProcCall(QStringLiteral("AccountsUpdate"))
                                      .integer(QStringLiteral("id"), a.id)
                                      .text(QStringLiteral("name"), a.name)
                                      .text(QStringLiteral("password"), clear)
                                      .text(QStringLiteral("email"), QString())
                                      .text(QStringLiteral("phone"), QString())
                                      .boolean(QStringLiteral("isenabled"), true)
                                      .boolean(QStringLiteral("isblocked"), false)
                                      .boolean(QStringLiteral("isprivileged"), false)
                                      .integer(QStringLiteral("privilegedDiscount"), 0)
                                      .money(QStringLiteral("zeroBalance"), 0)
                                      .bigInteger(QStringLiteral("version"), a.version));
             }),
             DbError::Kind::InvalidValue);

    a.Pay(gateway, 50);
    a.Return(gateway, 20);
    // 50 paid in and 20 returned leave a balance of 30, while summary counts only what was paid
    // in, so it stays 50.
    QCOMPARE(a.balance, 30.0);
    QCOMPARE(a.summary, 50.0);
    // A negative amount, zero and 1e12 are each refused.
    for (double refused : {-5.0, 0.0, 1e12}) {
        QCOMPARE(failureOf([&] { a.Pay(gateway, refused); }), DbError::Kind::InvalidValue);
    }
    // Returning 100 from a balance of 30 is refused, and the balance below stays 30.
    QCOMPARE(failureOf([&] { a.Return(gateway, 100); }), DbError::Kind::InvalidValue);
    QCOMPARE(a.balance, 30.0);
    // Only the two accepted movements left rows in accountsmoney; the refused calls added none.
    QCOMPARE(db.admin(QStringLiteral("SELECT count(*) FROM accountsmoney")), QStringLiteral("2"));

    // After Remove, LoadAccounts reads nothing back, so a removed account is not loaded again.
    a.Remove(gateway, a.version);
    system.LoadAccounts(gateway);
    QCOMPARE(system.count(), 0);
}

void TestAccountsDb::passwordStoredBeforeLogsOnAsItDid() {
    // The table held these strings before the database checked logons: written by the server
    // with libsodium at the interactive cost, and one at a cost the server never chose.
    TestDatabase db;
    // The hash is passed as parameter $1, and RETURNING id comes back as text, which is why toInt
    // is used at the comparisons.
    const QString cheap =
        db.admin(QStringLiteral("INSERT INTO accounts (name, password, isenabled) VALUES ('Old', "
                                "$1, true) RETURNING id"),
                 {hashPassword(QStringLiteral("old pw"))});
    // A fixed stored string with its own cost settings written into it; the test expects "older
    // pw" to log on against it.
    const QString dear = db.admin(
        QStringLiteral("INSERT INTO accounts (name, password, isenabled) VALUES ('Older', "
                       "'$argon2id$v=19$m=8192,t=3,p=1$dNOlM7CLJ9/EUtP3MrABGg$"
                       "5jUjjd9LcDg3iUujgzyAo9YOUId1lZPEiwVCH1jhiuk', true) RETURNING id"));
    GatewaySession desk(db, QStringLiteral("t_staff"));
    QCOMPARE(customerLogon(desk.gateway,
                           {QStringLiteral("Old"), 0, QString(), QStringLiteral("old pw")}),
             cheap.toInt());
    // "Old pw" differs from the stored password only in one letter's case and is refused.
    QCOMPARE(customerLogon(desk.gateway,
                           {QStringLiteral("Old"), 0, QString(), QStringLiteral("Old pw")}),
             -1);
    QCOMPARE(customerLogon(desk.gateway,
                           {QStringLiteral("Older"), 0, QString(), QStringLiteral("older pw")}),
             dear.toInt());
}

QTEST_GUILESS_MAIN(TestAccountsDb)
#include "tst_accounts_db.moc"
