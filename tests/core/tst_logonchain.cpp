// Logon, log-off and exit against a real club database, with the windows replaced by FakeUi.
#include "core/ZKServerCore.h"
#include "lang/ZKlangutils.h"
#include "support/FakeUi.h"
#include "support/TestDatabase.h"
#include "support/TestLanguage.h"
#include "support/TestServer.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace zk;
using namespace zk::test;

namespace {

// Expected texts are looked up through the loaded test language, so the tests follow the
// translations rather than fixed wording.
QString t(const char* key) {
    return Translate(QLatin1String(key));
}

// One server with its windows faked, pointed at a test database.
struct Server : TestServer {
    // This reference is bound to the base class's core when the Server is built, and it is used
    // for every check on state.
    ZKServerCore& core = TestServer::core();

    // The logon dialog pressed once with these fields.
    void logonWith(const ConnectParams& params) {
        // The database name goes through the environment variable, because logOn, like tryLogon,
        // is given only the user, password and server. Tests that call tryLogon directly set
        // ZK_DATABASE themselves.
        qputenv("ZK_DATABASE", params.database.toUtf8());
        logOn(params);
    }
};

}  // namespace

class TestLogonChain : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init() { ZK_REQUIRE_DATABASE(); }
    void managerLogonLoadsAndShowsNoticesUntilTicked();
    void operatorLogonMarksTheClubControlled();
    void unreachableServerOffersHelpPerUser();
    void refusedLogonShowsTheDetails_data();
    void refusedLogonShowsTheDetails();
    void otherVersionEndsTheProgram();
    void foreignDatabaseIsAVersionMismatch();
    void managerIsOfferedTheConversion_data();
    void managerIsOfferedTheConversion();
    void lostConnectionEndsTheProgram();
    void logoutWithdrawsEverything();
    void everyRightOfTheDatabaseIsACommand();
    void loginOfNoClubNeverReadsLoggedOn();
    void programDefaultsAreTheDatabases();
};

void TestLogonChain::initTestCase() {
    // This runs once before all the test slots. Without the language loaded, t() would not give
    // the texts the program writes.
    QVERIFY(loadTestLanguage());
}

void TestLogonChain::managerLogonLoadsAndShowsNoticesUntilTicked() {
    TestDatabase db;
    Server s;
    s.logonWith(db.login(QStringLiteral("t_boss")));
    QVERIFY2(s.ui.errors.isEmpty(), qPrintable(s.ui.errors.join(u'\n')));
    QVERIFY(s.core.isManager());
    QVERIFY(s.core.isRemote());
    QCOMPARE(s.events.first(), t("LoginOK"));
    // The bracketed counts are part of the event text itself, so the check is on the whole string.
    QVERIFY(s.events.contains(t("dsLoadFunctions") + QStringLiteral(" [19]")));
    QVERIFY(s.events.contains(t("dsLoadClientsOk") + QStringLiteral(" [0]")));
    QVERIFY(s.events.contains(t("RemoteModeOn")));
    // The title is built as the prefix, the server, a backslash and the user. A manager in remote
    // mode also gets the short remote mark in brackets.
    QCOMPARE(s.ui.titles.last(), QStringLiteral("Zelkar3 Server : ") + db.server() +
                                     QStringLiteral("\\t_boss [ ") + t("RemoteShort") +
                                     QStringLiteral(" ]"));
    // Once logged on, logon is disabled and both logout and the manager's options are enabled.
    QVERIFY(!s.core.actions().ActionAllowed(Action::evLogon));
    QVERIFY(s.core.actions().ActionAllowed(Action::evLogout));
    QVERIFY(s.core.actions().ActionAllowed(Action::fnBossOptions));
    // The first logon shows two notices, and both are marked offered.
    QCOMPARE(s.ui.notices.size(), 2);
    QCOMPARE(s.ui.notices[0].text, t("EventMonitorModeOn"));
    QCOMPARE(s.ui.notices[1].text, t("EventEmptyPassword"));
    QVERIFY(s.ui.notices[0].offered && s.ui.notices[1].offered);
    // The registry key is "LastLogon" with the user name appended directly, with no separator. It
    // is written during the logon.
    QVERIFY2(db.admin(QStringLiteral("SELECT value FROM registry WHERE key = 'LastLogont_boss'"))
                 .startsWith(t("LastLogin") + QStringLiteral(" t_boss = ")),
             "the last-logon note is stored");
    // A manager's logon leaves uncontrolclubmark empty, whereas an operator's logon writes one row
    // there.
    QCOMPARE(db.admin(QStringLiteral("SELECT count(*) FROM uncontrolclubmark")),
             QStringLiteral("0"));

    // Ticked once, a notice stays away; the note of the last logon appears.
    s.core.runAction(Action::evLogout);
    s.ui.notices.clear();
    // From here on the fake ticks the box on every notice. The logon that ticks them still shows
    // both; only the following logon shows none.
    s.ui.tickNoticeBox = true;
    s.logonWith(db.login(QStringLiteral("t_boss")));
    QCOMPARE(s.ui.notices.size(), 2);
    QVERIFY(s.events.filter(t("LastLogin")).size() == 1);
    s.core.runAction(Action::evLogout);
    s.ui.notices.clear();
    s.logonWith(db.login(QStringLiteral("t_boss")));
    QCOMPARE(s.ui.notices.size(), 0);
}

void TestLogonChain::operatorLogonMarksTheClubControlled() {
    TestDatabase db;
    Server s;
    s.logonWith(db.login(QStringLiteral("t_staff")));
    QVERIFY2(s.ui.errors.isEmpty(), qPrintable(s.ui.errors.join(u'\n')));
    QVERIFY(!s.core.isManager());
    QVERIFY(!s.core.isRemote());
    QVERIFY(s.ui.notices.isEmpty());
    QCOMPARE(s.ui.titles.last(),
             QStringLiteral("Zelkar3 Server : ") + db.server() + QStringLiteral("\\t_staff"));
    // An operator's logon marks the club with one row.
    QCOMPARE(db.admin(QStringLiteral("SELECT count(*) FROM uncontrolclubmark")),
             QStringLiteral("1"));
    // Only priorities 0 and 1 reach the database log.
    const int logged =
        int(std::count_if(s.priorities.begin(), s.priorities.end(), [](int p) { return p <= 1; }));
    QCOMPARE(db.admin(QStringLiteral("SELECT count(*) FROM logs")), QString::number(logged));
    // The oldest row in the log table is the logon message.
    QCOMPARE(db.admin(QStringLiteral("SELECT message FROM logs ORDER BY id LIMIT 1")),
             t("LoginOK"));
    // The logon memory lists the most recent user and server first.
    QCOMPARE(s.core.logonMemory().users().first(), QStringLiteral("t_staff"));
    QCOMPARE(s.core.logonMemory().servers().first(), db.server());

    // A tick straight after logon must run without raising any error.
    s.core.tick();
    QVERIFY(s.ui.errors.isEmpty());
}

void TestLogonChain::unreachableServerOffersHelpPerUser() {
    TestDatabase db;
    Server s;
    ConnectParams nowhere = db.login(QStringLiteral("operator"));
    // The login's server is replaced with an address the test expects nothing to answer on; port 1
    // on the loopback address.
    nowhere.server = QStringLiteral("127.0.0.1:1");
    s.ui.tickNoticeBox = true;
    s.core.logonMemory().prepare();
    // tryLogon is called directly, so ZK_DATABASE is left as it is. The attempt writes one event,
    // at priority 127.
    QVERIFY(!s.core.tryLogon({nowhere.user, nowhere.password, nowhere.server}));
    QCOMPARE(s.events, QStringList{t("ErrSQLServerNotExist")});
    QCOMPARE(s.priorities, QVector<int>{127});
    QCOMPARE(s.ui.notices.size(), 1);
    // The help notice is offered and centred, and exactly one help URL, a local file, is opened.
    QVERIFY(s.ui.notices[0].offered && s.ui.notices[0].centred);
    QCOMPARE(s.ui.notices[0].text, t("ErrSQLServerNotExistHelp"));
    QCOMPARE(s.ui.urls.size(), 1);
    QVERIFY(s.ui.urls[0].toLocalFile().endsWith(
        QStringLiteral("help/eng/html/faq_err_sqlconnect.html")));

    // Trying again as the same user shows no new notice, because the tick was kept for that user.
    // A different user, "manager", sees the notice again and becomes the first entry in the logon
    // memory, even though the logon failed.
    QVERIFY(!s.core.tryLogon({nowhere.user, nowhere.password, nowhere.server}));
    QCOMPARE(s.ui.notices.size(), 1);
    QVERIFY(!s.core.tryLogon({QStringLiteral("manager"), QString(), nowhere.server}));
    QCOMPARE(s.ui.notices.size(), 2);
    QCOMPARE(s.core.logonMemory().users().first(), QStringLiteral("manager"));
}

void TestLogonChain::refusedLogonShowsTheDetails_data() {
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("databaseSuffix");
    QTest::addColumn<QString>("sqlState");
    QTest::addColumn<QString>("explanation");

    // Only the unknown-database row uses the right password. That way, in that row the database is
    // the only thing that fails.
    const QString right = qEnvironmentVariable("ZK_TEST_PASSWORD");
    // The wrong password looks like an injected condition. It must still be refused as 28P01 and
    // must never be echoed into the events.
    QTest::newRow("wrong password") << QStringLiteral("x' OR '1'='1") << QString()
                                    << QStringLiteral("28P01") << t("ErrDbWrongPassword");
    QTest::newRow("empty password")
        << QString() << QString() << QStringLiteral("28000") << t("ErrDbPasswordMissing");
    QTest::newRow("unknown database") << right << QStringLiteral("_missing")
                                      << QStringLiteral("3D000") << t("ErrDbUnknownDatabase");
}

void TestLogonChain::refusedLogonShowsTheDetails() {
    QFETCH(QString, password);
    QFETCH(QString, databaseSuffix);
    QFETCH(QString, sqlState);
    QFETCH(QString, explanation);

    TestDatabase db;
    Server s;
    const ConnectParams login = db.login(QStringLiteral("t_staff"));
    // An empty suffix keeps the real database name. "_missing" points the logon at a database that
    // does not exist.
    qputenv("ZK_DATABASE", (db.name() + databaseSuffix).toUtf8());
    QVERIFY(!s.core.tryLogon({login.user, password, login.server}));
    // The failure is written as a header, a rule line, the SQLSTATE and the source. The last event
    // holds the translated explanation, followed by " (" and the server's own text.
    QCOMPARE(s.events.mid(0, 4), (QStringList{t("ErrSQLServerUnknown"),
                                              QStringLiteral("-------------------------------"),
                                              QStringLiteral("Error number = ") + sqlState,
                                              QStringLiteral("Source = PostgreSQL")}));
    QVERIFY2(s.events.last().startsWith(QStringLiteral("Description = ") + explanation +
                                        QStringLiteral(" (")),
             qPrintable(s.events.last()));
    QVERIFY(s.ui.notices.isEmpty());
    // The check is skipped for an empty password, since an empty string is contained in any text.
    QVERIFY(password.isEmpty() || !s.events.join(u' ').contains(password));
    QVERIFY(!s.core.gateway().IsConnected());
}

void TestLogonChain::otherVersionEndsTheProgram() {
    TestDatabase db;
    // The notice below shows the program as 3.7. Setting the database to 3.6 makes the versions
    // differ while keeping the key present.
    db.admin(QStringLiteral("UPDATE registry SET value = '3.6' WHERE key = 'BaseVersion'"));
    Server s;
    s.logonWith(db.login(QStringLiteral("t_staff")));
    QCOMPARE(s.ui.notices.size(), 1);
    QCOMPARE(s.ui.notices[0].text, t("ErrorDifferentBaseAndApp") +
                                       QStringLiteral("\nApp version = 3.7\nBase version = 3.6"));
    // The version notice is not offered. The tick is stopped while it shows, the program quits, no
    // conversion is offered and the connection is dropped.
    QVERIFY(!s.ui.notices[0].offered);
    QVERIFY(s.ui.tickStoppedDuringNotice);
    QVERIFY(s.ui.quit);
    QVERIFY(s.ui.conversions.isEmpty());
    QVERIFY(!s.core.gateway().hasConnection());
}

void TestLogonChain::foreignDatabaseIsAVersionMismatch() {
    TestDatabase db;
    const QString foreign = db.name() + QStringLiteral("_foreign");
    // The new database has no registry table, so no version can be read. The notice then ends with
    // an empty base version.
    db.admin(QStringLiteral("CREATE DATABASE \"%1\"").arg(foreign));
    Server s;
    ConnectParams params = db.login(QStringLiteral("t_staff"));
    params.database = foreign;
    s.logonWith(params);
    // The database is dropped WITH (FORCE) straight after the logon, which disconnects any session
    // still open on it.
    db.admin(QStringLiteral("DROP DATABASE \"%1\" WITH (FORCE)").arg(foreign));
    QCOMPARE(s.ui.notices.size(), 1);
    QVERIFY(s.ui.notices[0].text.endsWith(QStringLiteral("\nBase version = ")));
    QVERIFY(s.ui.quit);
}

void TestLogonChain::managerIsOfferedTheConversion_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("found");
    QTest::newRow("older version")
        << QStringLiteral("UPDATE registry SET value = '3.5' WHERE key = 'BaseVersion'")
        << QStringLiteral("3.5");
    QTest::newRow("no version key")
        << QStringLiteral("DELETE FROM registry WHERE key = 'BaseVersion'") << QString();
}

void TestLogonChain::managerIsOfferedTheConversion() {
    QFETCH(QString, change);
    QFETCH(QString, found);
    TestDatabase db;
    db.admin(change);
    Server s;
    // The window's timer keeps firing while the dialog is open; the tick must keep still.
    s.ui.duringConversion = [&] { s.core.guarded([&] { s.core.tick(); }); };
    s.logonWith(db.login(QStringLiteral("t_boss")));
    // The conversion is offered once, with the version that was found (empty when the key is
    // missing). The program then quits before remote mode is turned on, and the registry key count
    // shows it was left as it was.
    QCOMPARE(s.ui.conversions, QStringList{found});
    QVERIFY(s.ui.quit);
    QVERIFY(!s.events.contains(t("RemoteModeOn")));
    QVERIFY2(s.ui.errors.isEmpty(), qPrintable(s.ui.errors.join(u'\n')));
    QCOMPARE(db.admin(QStringLiteral("SELECT count(*) FROM registry WHERE key = 'BaseVersion'")),
             found.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
}

void TestLogonChain::lostConnectionEndsTheProgram() {
    TestDatabase db;
    Server s;
    s.logonWith(db.login(QStringLiteral("t_staff")));
    QVERIFY(s.core.gateway().IsConnected());
    // This ends every server process of t_staff in the test database, which covers both the
    // window's connection and the worker's.
    db.admin(
        QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                       "WHERE usename = 't_staff' AND datname = current_database()"));
    // The tick's calls run on the worker; the desk still notices the end of its own connection
    // at a tick, once the server's word of it has come.
    QTRY_VERIFY((s.core.guarded([&] { s.core.tick(); }), !s.ui.errors.isEmpty()));
    // The loss is reported exactly once. The program quits while the tick is still running, and
    // the logout is logged.
    QCOMPARE(s.ui.errors, QStringList{QStringLiteral("Zelkar Error: ") + t("msgBaseConnectLost")});
    QVERIFY(s.ui.quit);
    QVERIFY(s.ui.tickRunning);
    QVERIFY(s.events.contains(t("LogoutOk")));
}

void TestLogonChain::logoutWithdrawsEverything() {
    TestDatabase db;
    Server s;
    s.logonWith(db.login(QStringLiteral("t_staff")));
    // The flag is stored per user under the user's name, a backslash, and the field name.
    s.core.toggleTechInfo();
    QCOMPARE(db.admin(QStringLiteral(
                 "SELECT value FROM registry WHERE key = 't_staff\\bShowTechCompsInfo'")),
             QStringLiteral("1"));
    // Logging out resets the title, the rights and the profile, and drops the connection, but it
    // does not quit the program.
    s.core.runAction(Action::evLogout);
    QVERIFY(s.events.contains(t("LogoutOk")));
    QCOMPARE(s.ui.titles.last(), QStringLiteral("Zelkar3 Server"));
    QVERIFY(!s.core.actions().ActionAllowed(Action::fnCompStart));
    QVERIFY(s.core.actions().ActionAllowed(Action::evLogon));
    QVERIFY(!s.core.actions().ActionAllowed(Action::evLogout));
    QVERIFY(!s.core.profile().bShowTechCompsInfo);
    QVERIFY(!s.core.gateway().hasConnection());
    QVERIFY(!s.ui.quit);

    // Logging on again reads the stored flag back into the profile.
    s.logonWith(db.login(QStringLiteral("t_staff")));
    QVERIFY2(s.core.profile().bShowTechCompsInfo, "the profile comes back with the login");
}

void TestLogonChain::everyRightOfTheDatabaseIsACommand() {
    // A right spelt differently on either side would never be granted.
    TestDatabase db;
    // string_agg joins the sorted names with spaces, and the split undoes that join. The commands
    // are every action name starting with "fn", plus fnManagerRights, sorted the same way, so any
    // name present on one side only makes the lists differ.
    const QStringList rights =
        db.admin(QStringLiteral("SELECT string_agg(name, ' ' ORDER BY name) FROM functions"))
            .split(u' ');
    QStringList commands{QStringLiteral("fnManagerRights")};  // the rights page's own lock
    for (int i = 0; i < kActionCount; ++i) {
        const QString name = QLatin1String(actionName(Action(i)));
        if (name.startsWith(QLatin1String("fn"))) {
            commands << name;
        }
    }
    commands.sort();
    QCOMPARE(rights, commands);
}

void TestLogonChain::loginOfNoClubNeverReadsLoggedOn() {
    // A login of one of the club's groups that the club's users do not hold.
    TestDatabase db;
    const QString stranger = db.name() + QStringLiteral("_stranger");
    // Role names and the test password are plain letters and digits.
    db.admin(QStringLiteral("DO $$ BEGIN EXECUTE format('CREATE ROLE %I LOGIN PASSWORD %L IN "
                            "ROLE zk_staff', '") +
             stranger + QStringLiteral("', '") + qEnvironmentVariable("ZK_TEST_PASSWORD") +
             QStringLiteral("'); END $$"));
    Server s;
    ConnectParams login = db.login(QStringLiteral("t_staff"));
    login.user = stranger;
    qputenv("ZK_DATABASE", db.name().toUtf8());
    // The logon is refused before LoginOK, with the same first event as a refused password, and it
    // leaves no connection.
    QVERIFY(!s.core.tryLogon({login.user, login.password, login.server}));
    QVERIFY(!s.events.contains(t("LoginOK")));
    QCOMPARE(s.events.first(), t("ErrSQLServerUnknown"));
    QVERIFY(!s.core.gateway().IsConnected());
    db.admin(QStringLiteral("DROP ROLE \"") + stranger + u'"');
}

void TestLogonChain::programDefaultsAreTheDatabases() {
    // With the store emptied, a staff logon may store only the defaults the database knows: a
    // default that differs between the program and the database is refused and shows here.
    TestDatabase db;
    // Everything but the version is removed, so the staff logon must write each default again from
    // scratch.
    db.admin(QStringLiteral("DELETE FROM registry WHERE key <> 'BaseVersion'"));
    Server s;
    s.logonWith(db.login(QStringLiteral("t_staff")));
    QVERIFY2(s.ui.errors.isEmpty(), qPrintable(s.ui.errors.join(u'\n')));
    QVERIFY(s.core.actions().ActionAllowed(Action::evLogout));
    // The LEFT JOIN leaves d.value null for a key that has no default, and IS DISTINCT FROM then
    // lists it as well. The version, the last-logon note and the per-user keys (the escaped
    // pattern "t\_staff\\%", meaning a literal underscore and a literal backslash) are left out. A
    // null result means nothing differs.
    QCOMPARE(db.admin(QStringLiteral(
                 "SELECT string_agg(r.key, ', ') FROM registry r "
                 "LEFT JOIN registrydefaults d ON d.key = r.key "
                 "WHERE r.key NOT IN ('BaseVersion', 'LastLogont_staff') "
                 "AND r.key NOT LIKE 't\\_staff\\\\%' AND d.value IS DISTINCT FROM r.value")),
             QString());
    // More than 40 keys must have been written back.
    QVERIFY(db.admin(QStringLiteral("SELECT count(*) FROM registry")).toInt() > 40);
}

QTEST_GUILESS_MAIN(TestLogonChain)
#include "tst_logonchain.moc"
