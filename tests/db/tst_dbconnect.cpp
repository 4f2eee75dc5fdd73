// Failed connections against the test cluster, each told by its own kind: what libpq 15 and the
// server really report, not what we think they report.
#include "db/DbConnection.h"
#include "support/TestDatabase.h"

#include <QTcpServer>
#include <QTest>

using namespace zk;

// Registers DbError::Kind with Qt's meta-type system so it can serve as a QTest data column and be
// read back with QFETCH.
Q_DECLARE_METATYPE(DbError::Kind)

namespace {

// Selects the target for a failure row. Tcp is the cluster's usual address. Socket takes its host
// from ZK_TEST_PGHOST. ClosedPort is a port with nothing listening on it. SilentPort is a local
// listener that accepts connections and never replies.
enum class Where { Tcp, Socket, ClosedPort, SilentPort };

// Returns a port that was free a moment ago. The local QTcpServer binds a port chosen by the OS
// and releases it when it is destroyed on return, so nothing listens there afterwards unless
// another process takes the port in between.
QString freePort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return QString::number(server.serverPort());
}

}  // namespace

Q_DECLARE_METATYPE(Where)

class TestDbConnect : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { ZK_REQUIRE_DATABASE(); }
    void failures_data();
    void failures();
    void rightPasswordConnectsAndReadsByName();
};

// Each row gives a target, credentials, the expected failure kind and SQLSTATE, and whether the
// server was reached. Rows where the server answered expect server states such as 28000, 28P01 and
// 3D000. The two rows that never reach PostgreSQL both expect 08001 and are told apart only by
// kind.
void TestDbConnect::failures_data() {
    QTest::addColumn<Where>("where");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("database");
    QTest::addColumn<DbError::Kind>("kind");
    QTest::addColumn<QString>("sqlState");
    QTest::addColumn<bool>("reached");

    using K = DbError::Kind;
    const QString password = qEnvironmentVariable("ZK_TEST_PASSWORD");
    const QString staff = QStringLiteral("t_staff");
    const QString postgres = QStringLiteral("postgres");
    // A null password is expected to give PasswordMissing with 28000 and serverReached true. It
    // must not be reported as WrongPassword.
    QTest::newRow("empty password") << Where::Tcp << staff << QString() << postgres
                                    << K::PasswordMissing << QStringLiteral("28000") << true;
    // A password that contains quotes is still only a wrong password, with 28P01.
    QTest::newRow("wrong password")
        << Where::Tcp << staff << QStringLiteral("x' OR '1'='1") << postgres << K::WrongPassword
        << QStringLiteral("28P01") << true;
    // The server does not say whether the login exists.
    QTest::newRow("unknown login")
        << Where::Tcp << QStringLiteral("zk_nobody") << password << postgres << K::WrongPassword
        << QStringLiteral("28P01") << true;
    // The credentials are valid but the database name does not exist, which must give its own kind
    // and 3D000.
    QTest::newRow("unknown database")
        << Where::Tcp << staff << password << QStringLiteral("zk_no_such_database")
        << K::UnknownDatabase << QStringLiteral("3D000") << true;
    // This login uses the ZK_TEST_PGHOST host and no password, and expects LoginRefused. That kind
    // shares 28000 with PasswordMissing, so only the kind separates the two rows.
    QTest::newRow("login refused")
        << Where::Socket << QStringLiteral("zk_staff") << QString() << postgres << K::LoginRefused
        << QStringLiteral("28000") << true;
    QTest::newRow("nothing listening") << Where::ClosedPort << staff << password << postgres
                                       << K::ServerUnreachable << QStringLiteral("08001") << false;
    // NoAnswer and ServerUnreachable share 08001. This row exists to prove that a listener that
    // never replies is classed apart from a port with nothing on it.
    QTest::newRow("host does not answer") << Where::SilentPort << staff << password << postgres
                                          << K::NoAnswer << QStringLiteral("08001") << false;
}

void TestDbConnect::failures() {
    QFETCH(Where, where);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, database);
    QFETCH(DbError::Kind, kind);
    QFETCH(QString, sqlState);
    QFETCH(bool, reached);

    // Declared before the branches so the listener stays open for the whole open() call. It only
    // listens in the SilentPort case.
    QTcpServer silent;  // takes connections and never says a word
    ConnectionSettings settings;
    settings.server = {QStringLiteral("127.0.0.1"), qEnvironmentVariable("ZK_TEST_PGPORT")};
    if (where == Where::Socket) {
        settings.server.host = qEnvironmentVariable("ZK_TEST_PGHOST");
    } else if (where == Where::ClosedPort) {
        settings.server.port = freePort();
    } else if (where == Where::SilentPort) {
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        settings.server.port = QString::number(silent.serverPort());
        // A one-second connect time-out bounds how long open() waits on the listener that never
        // answers.
        settings.connectTimeoutSeconds = 1;
    }
    settings.user = user;
    settings.password = password;
    settings.database = database;
    settings.applicationName = QStringLiteral("zk tests");

    DbConnection connection;
    // open() returns a ConnectFailure when it fails and an empty optional when it connects.
    const std::optional<ConnectFailure> failure = connection.open(settings);
    QVERIFY(failure);
    QCOMPARE(int(failure->kind), int(kind));
    QCOMPARE(failure->sqlState, sqlState);
    QCOMPARE(failure->serverReached, reached);
    QVERIFY(!failure->description.isEmpty());
    // The description must not echo the password. An empty password is skipped, because contains()
    // of an empty string is true for any text.
    QVERIFY(password.isEmpty() || !failure->description.contains(password));
    // A failed open must leave the connection not connected.
    QVERIFY(!connection.isConnected());
}

void TestDbConnect::rightPasswordConnectsAndReadsByName() {
    ConnectionSettings settings;
    settings.server = {QStringLiteral("127.0.0.1"), qEnvironmentVariable("ZK_TEST_PGPORT")};
    settings.user = QStringLiteral("t_staff");
    settings.password = qEnvironmentVariable("ZK_TEST_PASSWORD");
    settings.database = QStringLiteral("postgres");
    settings.statementTimeoutMs = 1234;
    DbConnection connection;
    const std::optional<ConnectFailure> failure = connection.open(settings);
    QVERIFY2(!failure, failure ? qPrintable(failure->description) : "");
    // $1 is sent as the text "05/04/03". The expected result 2005-04-03 means the session reads
    // this ambiguous date year first.
    const DbRows rows =
        connection.query(QStringLiteral("SELECT current_setting('statement_timeout') AS timeout, "
                                        "$1::date::text AS day, NULL AS nothing"),
                         {QByteArray("05/04/03")});
    QCOMPARE(rows.text(0, QStringLiteral("timeout")), QStringLiteral("1234ms"));
    QCOMPARE(rows.text(0, QStringLiteral("day")), QStringLiteral("2005-04-03"));
    QVERIFY(rows.isNull(0, QStringLiteral("nothing")));
    // Asking for a column name the result does not have throws std::out_of_range rather than
    // returning empty text.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, rows.text(0, QStringLiteral("missing")));
    try {
        // pg_sleep(5) runs past the 1234 ms statement time-out. The server cancels it with 57014,
        // which must surface as a DbError of kind Timeout.
        connection.query(QStringLiteral("SELECT pg_sleep(5)"));
        QFAIL("the statement time-out did not end the call");
    } catch (const DbError& error) {
        QCOMPARE(int(error.kind()), int(DbError::Kind::Timeout));
        QCOMPARE(error.sqlState(), QStringLiteral("57014"));
    }
    // A statement cancelled by the time-out leaves the connection open.
    QVERIFY(connection.isConnected());
}

QTEST_GUILESS_MAIN(TestDbConnect)
#include "tst_dbconnect.moc"
