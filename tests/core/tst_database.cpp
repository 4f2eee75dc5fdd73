// The gateway against a real club database: the store, the log, the options, the rights of each
// group and what happens when the connection breaks.
#include "gateway/Gateway.h"
#include "options/StoreKeys.h"
#include "options/TOptions.h"
#include "support/FailureOf.h"
#include "support/GatewaySession.h"
#include "support/TestDatabase.h"

#include <QSignalSpy>
#include <QtTest>

using namespace zk;
using zk::test::failureOf;
using zk::test::TestDatabase;
using Session = zk::test::GatewaySession;

namespace {

// Runs FunctionsSelect as the session's login and collects the name column of each row, giving the
// function names that login's group may use.
QStringList functionsOf(Gateway& gateway) {
    const ResultSet rows = gateway.OpenQuery(ProcCall(QStringLiteral("FunctionsSelect")));
    QStringList names;
    for (int i = 0; i < rows.rowCount(); ++i) {
        names << rows.text(i, QStringLiteral("name"));
    }
    return names;
}

// Texts that break naive quoting: a single quote, backslash runs, double quotes with a statement
// terminator, a second statement and a comment, Cyrillic, a 10000-character string, and
// dollar-quote and format placeholders.
const QStringList kHostile = {
    QStringLiteral("it's"),
    QStringLiteral("back\\slash \\' \\\\"),
    QStringLiteral("\"double\" quotes; DROP TABLE registry; --"),
    QStringLiteral("Кириллица и Ёё"),
    QString(10000, u'Я'),
    QStringLiteral("$$ $body$ %s %I"),
};

}  // namespace

class TestDatabaseGateway : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init before every test slot, so each test checks the ZK_REQUIRE_DATABASE
    // requirement first.
    void init() { ZK_REQUIRE_DATABASE(); }
    void storeKeepsDefaultsOfKeysReadOnce();
    void hostileTextsRoundTrip();
    void freshDatabaseGetsEveryOptionWithItsDefault();
    void storedOptionsAreConverted();
    void nonNumericCounterStopsTheLoad();
    void rightsFollowTheGroup();
    void databaseRefusesWhatTheGroupMayNotDo();
    void uncontrolledMarks();
    void connectFailuresAreTold();
    void lostConnectionIsReportedOnce();
    void reportsReadUnderTheirOwnTimeLimit();
};

// Reading a missing key writes the given default into the registry, so a later read with a
// different default still returns the first one, "dflt".
void TestDatabaseGateway::storeKeepsDefaultsOfKeysReadOnce() {
    TestDatabase db;
    Session s(db, QStringLiteral("t_staff"));
    QCOMPARE(s.gateway.ReadStoreValue(QStringLiteral("t_staff\\NoSuchKey"), QStringLiteral("dflt")),
             QStringLiteral("dflt"));
    QCOMPARE(db.admin(QStringLiteral("SELECT value FROM registry WHERE key = $1"),
                      {QStringLiteral("t_staff\\NoSuchKey")}),
             QStringLiteral("dflt"));
    QCOMPARE(
        s.gateway.ReadStoreValue(QStringLiteral("t_staff\\NoSuchKey"), QStringLiteral("other")),
        QStringLiteral("dflt"));
    // BaseVersion is installed with the database, so it reads 3.7 even though the default passed
    // here is a null string.
    QCOMPARE(s.gateway.ReadStoreValue(QStringLiteral("BaseVersion"), QString()),
             QStringLiteral("3.7"));
}

// Each hostile text is used as both key and value, then logged through LogsInsert, and must come
// back unchanged from the store and from the logs table.
void TestDatabaseGateway::hostileTextsRoundTrip() {
    TestDatabase db;
    Session s(db, QStringLiteral("t_boss"));
    for (const QString& text : kHostile) {
        s.gateway.WriteStoreValue(text, text);
        QCOMPARE(s.gateway.ReadStoreValue(text, QString()), text);
        s.gateway.ExecProc(ProcCall(QStringLiteral("LogsInsert"))
                               .integer(QStringLiteral("prioritet"), 1)
                               .text(QStringLiteral("message"), text)
                               .dateTime(QStringLiteral("moment"), s.gateway.ServerNow()));
        QCOMPARE(db.admin(QStringLiteral("SELECT message FROM logs ORDER BY id DESC LIMIT 1")),
                 text);
    }
    // A registry row whose key equals its value exists for each hostile text, so the count equals
    // kHostile.size(), 6; a text that was altered on the way in would not count.
    QCOMPARE(db.admin(QStringLiteral("SELECT count(*) FROM registry WHERE key = value")),
             QString::number(kHostile.size()));
}

void TestDatabaseGateway::freshDatabaseGetsEveryOptionWithItsDefault() {
    TestDatabase db;
    const QString installed = db.admin(QStringLiteral("SELECT count(*) FROM registry"));
    Session s(db, QStringLiteral("t_staff"));
    TOptions options;
    ToptClientType client;
    LoadOptions(s.gateway, options, client);
    // On a fresh database LoadOptions finds every key already installed, so it adds no rows and
    // the count stays as installed.
    QCOMPARE(db.admin(QStringLiteral("SELECT count(*) FROM registry")), installed);
    // The program's table of keys and the database's defaults are one list: every key the
    // program reads is installed with the default the program assumes, and the database holds
    // no default the program does not know.
    QStringList declared;
    for (const store::KeyText& key : store::allKeys()) {
        declared << key.name + u'=' + key.defaultText;
        QCOMPARE(db.admin(QStringLiteral("SELECT value FROM registry WHERE key = $1"), {key.name}),
                 QString(key.defaultText));
    }
    declared.sort();
    // The database's defaults are joined as key=value lines in COLLATE "C" byte order, which
    // matches the order QStringList::sort gives the declared ASCII keys, so both lists compare
    // line by line.
    const QStringList defaults =
        db.admin(QStringLiteral("SELECT string_agg(key || '=' || value, E'\\n' ORDER BY key "
                                "COLLATE \"C\") FROM registrydefaults"))
            .split(u'\n');
    QCOMPARE(declared, defaults);
    // The installed defaults give a task template of only hl.exe and a block mode of "kmt".
    QCOMPARE(options.TasksTemplate.names(), QStringList{QStringLiteral("hl.exe")});
    QCOMPARE(client.blockMode(), QStringLiteral("kmt"));
}

void TestDatabaseGateway::storedOptionsAreConverted() {
    TestDatabase db;
    // Stored values in forms the loader must handle: words where numbers or flags belong, a
    // decimal comma, a clock time, duplicate task names and a flag with a leading space.
    const std::pair<const char*, const char*> stored[] = {
        {"PostPayMode", "true"},          {"VIPk", "abc"},
        {"AddMoneyMinimum", "1,5"},       {"ZK3Client_sBlockKeyboard", "0"},
        {"ZK3Client_sBlockMouse", "0"},   {"ZK3Client_sBlockTasks", "0"},
        {"ZK3Client_sBlockDisplay", "0"}, {"ZK3Client_nAuthorizationSeconds", "x"},
        {"ZK3Client_timeStop", "23:30"},  {"TasksTemplate", "a.exe/b.exe/a.exe"},
        {"bSwitchToZK3Win", " 1"},
    };
    for (const auto& [key, value] : stored) {
        db.store(QLatin1String(key), QLatin1String(value));
    }
    Session s(db, QStringLiteral("t_staff"));
    TOptions o;
    ToptClientType c;
    ShownTexts shown;
    LoadOptions(s.gateway, o, c, &shown);
    // As traced here: "true" and " 1" load as false, "abc" as 0, "1,5" as 1.5, and "x" leaves the
    // authorization seconds at 45.
    QCOMPARE(o.PostPayMode, false);
    QCOMPARE(o.VIPk, 0);
    QCOMPARE(o.AddMoneyMinimum, 1.5);
    QCOMPARE(o.bSwitchToZK3Win, false);
    QCOMPARE(c.blockMode(), QStringLiteral("km"));
    QCOMPARE(c.nAuthorizationSeconds, 45);
    // timeStop is a fraction of a day: 23:30 gives 0.979..., and multiplying by 1440 minutes
    // rounds to 1410, which is 23*60+30.
    QCOMPARE(qRound(c.timeStop * 1440), 23 * 60 + 30);
    // The duplicate a.exe is dropped and the first-seen order a.exe, b.exe is kept.
    QCOMPARE(o.TasksTemplate.names(),
             (QStringList{QStringLiteral("a.exe"), QStringLiteral("b.exe")}));

    c.sBlockDisplay = true;
    c.nAutoBlockminuts = 7;
    // Staff may not save client options, and the database refuses the write; the boss may, and the
    // flag is stored as "1" and the count as "7".
    QCOMPARE(failureOf([&] { SaveClientOptions(s.gateway, c, &shown); }),
             DbError::Kind::PermissionDenied);
    Session boss(db, QStringLiteral("t_boss"));
    SaveClientOptions(boss.gateway, c, &shown);
    QCOMPARE(db.admin(QStringLiteral(
                 "SELECT value FROM registry WHERE key = 'ZK3Client_sBlockDisplay'")),
             QStringLiteral("1"));
    QCOMPARE(db.admin(QStringLiteral(
                 "SELECT value FROM registry WHERE key = 'ZK3Client_nAutoBlockminuts'")),
             QStringLiteral("7"));
}

// Uses a new database for each key, so the bad value of the first key cannot affect the run for
// the second.
void TestDatabaseGateway::nonNumericCounterStopsTheLoad() {
    for (const char* key : {"TrafficByteInMB", "TasksTemplateAutoKillMins"}) {
        TestDatabase db;
        db.store(QLatin1String(key), QStringLiteral("lots"));
        db.store(QStringLiteral("ZK3Client_sInfo"), QStringLiteral("Hello"));
        Session s(db, QStringLiteral("t_boss"));
        TOptions o;
        ToptClientType c;
        // A counter stored as "lots" makes LoadOptions throw std::invalid_argument, and sInfo
        // never becomes "Hello", which shows the client options are read after these counters.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, LoadOptions(s.gateway, o, c));
        QVERIFY2(c.sInfo != QLatin1String("Hello"), "the load stopped before the client options");
    }
}

void TestDatabaseGateway::rightsFollowTheGroup() {
    TestDatabase db;
    // Expected rights per group: every group may start computers, only t_boss may clear statistics
    // and control remotely, and t_tech and t_boss may manage remote clients.
    const struct {
        const char* login;
        bool manager;
        bool clears;
        bool manages;
    } groups[] = {
        {"t_staff", false, false, false},
        {"t_tech", false, false, true},
        {"t_boss", true, true, true},
    };
    for (const auto& g : groups) {
        Session s(db, QLatin1String(g.login));
        const QStringList functions = functionsOf(s.gateway);
        QVERIFY2(functions.contains(QStringLiteral("fnCompStart")), g.login);
        QCOMPARE(functions.contains(QStringLiteral("fnClearStatistics")), g.clears);
        QCOMPARE(functions.contains(QStringLiteral("fnRemoteControl")), g.manager);
        QCOMPARE(functions.contains(QStringLiteral("fnRemoteClientsManage")), g.manages);
        const ResultSet info = s.gateway.OpenQuery(ProcCall(QStringLiteral("GetLogonInfo")));
        // GetLogonInfo reports isManager as 1 only for the boss group.
        QCOMPARE(info.integer(0, QStringLiteral("isManager")) == 1, g.manager);
        // The server date must be within 0.01 of a day of the local clock, which is about 14
        // minutes.
        QVERIFY(qAbs(info.dateTime(0, QStringLiteral("Date")) -
                     TDateTime::fromQDateTime(QDateTime::currentDateTime())) < 0.01);
    }
}

void TestDatabaseGateway::databaseRefusesWhatTheGroupMayNotDo() {
    TestDatabase db;
    Session staff(db, QStringLiteral("t_staff"));
    const auto clear = [&] { staff.gateway.ExecProc(ProcCall(QStringLiteral("ClearStatistics"))); };
    // Each of these is refused by the database itself, with PermissionDenied, not held back by the
    // program: the procedure, a direct read, a direct delete and the bootstrap function.
    QCOMPARE(failureOf(clear), DbError::Kind::PermissionDenied);
    QCOMPARE(failureOf([&] { staff.gateway.ExecText(QStringLiteral("SELECT * FROM registry")); }),
             DbError::Kind::PermissionDenied);
    QCOMPARE(failureOf([&] { staff.gateway.ExecText(QStringLiteral("DELETE FROM logs")); }),
             DbError::Kind::PermissionDenied);
    QCOMPARE(
        failureOf([&] {
            staff.gateway.ExecText(QStringLiteral("SELECT zk_bootstrap_login('x', 'Bosses', 'x')"));
        }),
        DbError::Kind::PermissionDenied);

    // A club option that exists belongs to the settings; the operator's own keys are his.
    staff.gateway.ReadStoreValue(QStringLiteral("VIPk"), QStringLiteral("0"));
    // The read above installs VIPk if it is missing, so this write meets an existing club option
    // and is refused; BaseVersion is refused the same way.
    QCOMPARE(failureOf([&] {
                 staff.gateway.WriteStoreValue(QStringLiteral("VIPk"), QStringLiteral("500"));
             }),
             DbError::Kind::PermissionDenied);
    QCOMPARE(failureOf([&] {
                 staff.gateway.WriteStoreValue(QStringLiteral("BaseVersion"), QStringLiteral("9"));
             }),
             DbError::Kind::PermissionDenied);
    // Keys that carry the staff login, either as a backslash prefix or after LastLogon, are the
    // operator's own and may be written.
    staff.gateway.WriteStoreValue(QStringLiteral("t_staff\\bShowTechCompsInfo"),
                                  QStringLiteral("1"));
    staff.gateway.WriteStoreValue(QStringLiteral("LastLogont_staff"), QStringLiteral("note"));
    QCOMPARE(failureOf([&] {
                 staff.gateway.WriteStoreValue(QStringLiteral("t_boss\\bShowTechCompsInfo"),
                                               QStringLiteral("1"));
             }),
             DbError::Kind::PermissionDenied);  // another login's key is not the operator's

    Session boss(db, QStringLiteral("t_boss"));
    // The boss may do what staff was refused: clear statistics and write a club option, which then
    // reads back as written.
    boss.gateway.ExecProc(ProcCall(QStringLiteral("ClearStatistics")));
    boss.gateway.WriteStoreValue(QStringLiteral("VIPk"), QStringLiteral("20"));
    QCOMPARE(boss.gateway.ReadStoreValue(QStringLiteral("VIPk"), QString()), QStringLiteral("20"));
}

void TestDatabaseGateway::uncontrolledMarks() {
    TestDatabase db;
    // The marks below use fixed moments from t0 on, not the server clock.
    db.allowAnyMoment();  // the marks are written at moments of the test's own
    const QString id = db.admin(QStringLiteral(
        "INSERT INTO computers (number, ipaddress) VALUES (1, '127.0.0.2') RETURNING id"));
    Session staff(db, QStringLiteral("t_staff"));
    const TDateTime t0 = TDateTime::encode(2026, 12, 13, 10, 0, 0);
    auto mark = [&](const char* name, TDateTime at) {
        staff.gateway.ExecProc(ProcCall(QLatin1String(name))
                                   .integer(QStringLiteral("idComp"), id.toInt())
                                   .dateTime(QStringLiteral("now"), at));
    };
    auto uncontrolled = [&](TDateTime at) {
        const ResultSet rows =
            staff.gateway.OpenQuery(ProcCall(QStringLiteral("SessionsReadUncontrolState"))
                                        .dateTime(QStringLiteral("now"), at));
        QStringList ids;
        for (int i = 0; i < rows.rowCount(); ++i) {
            ids << rows.text(i, QStringLiteral("idComputers"));
        }
        return ids;
    };
    // The last mark is at t0+5s, so the computer counts as uncontrolled 5 seconds later, at
    // t0+10s, and no longer 55 seconds later, at t0+60s.
    mark("UnControlCompStart", t0);
    mark("UnControlCompTimer", t0 + 5 * TDateTime::kSecond);
    QCOMPARE(uncontrolled(t0 + 10 * TDateTime::kSecond), QStringList{id});
    QCOMPARE(uncontrolled(t0 + 60 * TDateTime::kSecond), QStringList{});

    Session boss(db, QStringLiteral("t_boss"));
    // UnControlClubTimer is refused even for the boss group.
    QCOMPARE(
        failureOf([&] {
            boss.gateway.ExecProc(
                ProcCall(QStringLiteral("UnControlClubTimer")).dateTime(QStringLiteral("now"), t0));
        }),
        DbError::Kind::PermissionDenied);
}

void TestDatabaseGateway::connectFailuresAreTold() {
    TestDatabase db;
    SystemClock local;
    ServerClock clock(local);
    Gateway gateway(clock);
    ConnectParams wrong = db.login(QStringLiteral("t_staff"));
    wrong.password = QStringLiteral("not the password");
    // connectTo returns a failure description when it fails and an empty result when it connects,
    // as the check after the statement timeout is set shows.
    const auto refused = gateway.connectTo(wrong);
    QVERIFY(refused);
    QVERIFY(refused->serverReached);
    // A wrong password reaches the server and comes back as PostgreSQL's SQLSTATE 28P01.
    QCOMPARE(refused->sqlState, QStringLiteral("28P01"));
    QCOMPARE(refused->kind, DbError::Kind::WrongPassword);
    QVERIFY(!gateway.IsConnected());
    // Once the connection has failed, ExecProc returns false and OpenQuery returns an empty result
    // instead of throwing.
    QVERIFY(!gateway.ExecProc(ProcCall(QStringLiteral("OnInitDatabase"))));
    QVERIFY(gateway.OpenQuery(ProcCall(QStringLiteral("GetLogonInfo"))).isEmpty());

    ConnectParams nowhere = db.login(QStringLiteral("t_staff"));
    // Nothing listens on port 1, so the server is never reached and the failure is
    // ServerUnreachable.
    nowhere.server = QStringLiteral("127.0.0.1:1");
    const auto unreachable = gateway.connectTo(nowhere);
    QVERIFY(unreachable);
    QVERIFY(!unreachable->serverReached);
    QCOMPARE(unreachable->kind, DbError::Kind::ServerUnreachable);

    // Appending "0000" to the server text makes an address that is never reached and is reported
    // as BadAddress, with the address quoted in the description.
    nowhere.server = db.server() + QStringLiteral("0000");
    const auto badAddress = gateway.connectTo(nowhere);
    QVERIFY(badAddress);
    QVERIFY(!badAddress->serverReached);
    QCOMPARE(badAddress->kind, DbError::Kind::BadAddress);
    QVERIFY(badAddress->description.contains(nowhere.server));

    ConnectParams otherDatabase = db.login(QStringLiteral("t_staff"));
    otherDatabase.database = db.name() + QStringLiteral("_missing");
    // The server is reached, but the database name is unknown, which gives SQLSTATE 3D000.
    const auto missing = gateway.connectTo(otherDatabase);
    QVERIFY(missing);
    QCOMPARE(missing->kind, DbError::Kind::UnknownDatabase);
    QCOMPARE(missing->sqlState, QStringLiteral("3D000"));
}

void TestDatabaseGateway::lostConnectionIsReportedOnce() {
    TestDatabase db;
    Session s(db, QStringLiteral("t_staff"));
    QSignalSpy lost(&s.gateway, &Gateway::connectionLost);
    // Ends the staff session's backend on the server, so the gateway only finds out on its next
    // call.
    db.admin(
        QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                       "WHERE usename = 't_staff' AND datname = current_database()"));
    const auto query = [&] { s.gateway.OpenQuery(ProcCall(QStringLiteral("GetLogonInfo"))); };
    // The first call after the cut throws ConnectionLost and emits connectionLost once; later
    // calls return empty and emit nothing more.
    QCOMPARE(failureOf(query), DbError::Kind::ConnectionLost);
    QCOMPARE(lost.count(), 1);
    QVERIFY(!s.gateway.IsConnected());
    QVERIFY(s.gateway.OpenQuery(ProcCall(QStringLiteral("GetLogonInfo"))).isEmpty());
    QCOMPARE(lost.count(), 1);
}

void TestDatabaseGateway::reportsReadUnderTheirOwnTimeLimit() {
    TestDatabase db;
    // A database function that sleeps for the given number of seconds, then returns that number;
    // it is granted to everyone so that t_staff may call it.
    db.admin(QStringLiteral(
        "CREATE FUNCTION \"TestSlowRead\"(seconds numeric) RETURNS TABLE (slept numeric) "
        "LANGUAGE sql AS $$ SELECT seconds FROM (SELECT pg_sleep(seconds)) AS pause $$"));
    db.admin(QStringLiteral("GRANT EXECUTE ON FUNCTION \"TestSlowRead\"(numeric) TO PUBLIC"));
    SystemClock local;
    ServerClock clock{local};
    Gateway gateway{clock};
    ConnectParams params = db.login(QStringLiteral("t_staff"));
    // Each ordinary statement is limited to 300 ms, so the 0.6 s sleep below runs past it.
    params.statementTimeoutMs = 300;
    QVERIFY(!gateway.connectTo(params));
    const ProcCall slow =
        ProcCall(QStringLiteral("TestSlowRead")).money(QStringLiteral("seconds"), 0.6);

    QCOMPARE(failureOf([&] { gateway.OpenQuery(slow); }), DbError::Kind::Timeout);
    // OpenReport gives this one call its own limit of 5000 ms, long enough for the 0.6 s sleep.
    const ResultSet rows = gateway.OpenReport(slow, 5000);
    QCOMPARE(rows.rowCount(), 1);
    // The desk's own limit is back for the next call, and a report over its limit ends cleanly.
    QCOMPARE(failureOf([&] { gateway.OpenQuery(slow); }), DbError::Kind::Timeout);
    // A report limit of 200 ms is shorter than the sleep, so the report times out, and the
    // connection still answers the next query.
    QCOMPARE(failureOf([&] { gateway.OpenReport(slow, 200); }), DbError::Kind::Timeout);
    QVERIFY(!gateway.OpenQuery(ProcCall(QStringLiteral("GetLogonInfo"))).isEmpty());

    TOptions options;
    ToptClientType client;
    // Without a stored value, ReportTimeoutSeconds loads as 60.
    LoadOptions(gateway, options, client);
    QCOMPARE(options.ReportTimeoutSeconds, 60);
}

QTEST_GUILESS_MAIN(TestDatabaseGateway)
#include "tst_database.moc"
