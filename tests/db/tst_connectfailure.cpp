// How a failed connection is told from libpq's report: by the SQLSTATE in its fixed place and by
// libpq's state, never by the words, which the server and libpq may write in another language.
// The messages are as libpq 15 wrote them against English and Russian servers.
#include "db/ConnectFailure.h"

#include <QTest>

using namespace zk;

// These declarations let QFETCH carry these types as data columns.
Q_DECLARE_METATYPE(ConnectAttemptError)
Q_DECLARE_METATYPE(DbError::Kind)

namespace QTest {
// This lets QCOMPARE print each error as "[state] description" when the lists differ. QTest frees
// the returned string with delete[], which is why it is copied with qstrdup.
template <>
char* toString(const ConnectAttemptError& error) {
    return qstrdup(
        qPrintable(QLatin1String("[") + error.sqlState + QLatin1String("] ") + error.description));
}
}  // namespace QTest

class TestConnectFailure : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void classifies_data();
    void classifies();
    void splitsConnectionMessage_data();
    void splitsConnectionMessage();
};

namespace {

// These are the prefixes libpq writes before each attempt, in English and in Russian. kLocation is
// the LOCATION line that a server error can carry after its text.
const QString kAt = QStringLiteral("connection to server at \"127.0.0.1\", port 5433 failed: ");
const QString kRussianAt =
    QStringLiteral("подключиться к серверу \"127.0.0.1\", порту 5433 не удалось: ");
const QString kLocation = QStringLiteral("\nLOCATION:  auth_failed, auth.c:334\n");

}  // namespace

// Each row gives libpq's text and its passwordNeeded and timedOut flags, then the kind, whether
// the server answered, the SQLSTATE and the description the test expects.
void TestConnectFailure::classifies_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("passwordNeeded");
    QTest::addColumn<bool>("timedOut");
    QTest::addColumn<DbError::Kind>("kind");
    QTest::addColumn<bool>("reached");
    QTest::addColumn<QString>("sqlState");
    QTest::addColumn<QString>("description");

    using K = DbError::Kind;
    // When the server answered, its SQLSTATE follows the severity word. The description is the
    // server's text after the state, without the attempt prefix or the LOCATION line.
    QTest::newRow("wrong password")
        << kAt + QStringLiteral("FATAL:  28P01: password authentication failed for user \"u1\"") +
               kLocation
        << false << false << K::WrongPassword << true << QStringLiteral("28P01")
        << QStringLiteral("password authentication failed for user \"u1\"");
    // "ВАЖНО:" stands where "FATAL:" stood, and the state is found in the same place.
    QTest::newRow("wrong password, Russian server")
        << kAt +
               QStringLiteral(
                   "ВАЖНО:  28P01: пользователь \"u1\" не прошёл проверку подлинности (по "
                   "паролю)") +
               kLocation
        << false << false << K::WrongPassword << true << QStringLiteral("28P01")
        << QStringLiteral("пользователь \"u1\" не прошёл проверку подлинности (по паролю)");
    QTest::newRow("wrong password, Russian server and client")
        << kRussianAt + QStringLiteral(
                            "ВАЖНО:  28P01: пользователь \"u1\" не прошёл проверку подлинности (по "
                            "паролю)\nПОЛОЖЕНИЕ:  auth_failed, auth.c:334\n")
        << false << false << K::WrongPassword << true << QStringLiteral("28P01")
        << QStringLiteral("пользователь \"u1\" не прошёл проверку подлинности (по паролю)");
    QTest::newRow("unknown database")
        << kAt + QStringLiteral("FATAL:  3D000: database \"nodb\" does not exist") << false << false
        << K::UnknownDatabase << true << QStringLiteral("3D000")
        << QStringLiteral("database \"nodb\" does not exist");
    QTest::newRow("unknown database, Russian server")
        << kAt + QStringLiteral("ВАЖНО:  3D000: база данных \"nodb\" не существует") << false
        << false << K::UnknownDatabase << true << QStringLiteral("3D000")
        << QStringLiteral("база данных \"nodb\" не существует");
    // The database's name reads like a password failure, yet the state 3D000 decides the kind.
    QTest::newRow("a database named like a password failure")
        << kAt + QStringLiteral(
                     "FATAL:  3D000: database \"password authentication failed\" "
                     "does not exist")
        << false << false << K::UnknownDatabase << true << QStringLiteral("3D000")
        << QStringLiteral("database \"password authentication failed\" does not exist");
    QTest::newRow("login refused")
        << kAt + QStringLiteral("FATAL:  28000: role \"nolog\" is not permitted to log in") << false
        << false << K::LoginRefused << true << QStringLiteral("28000")
        << QStringLiteral("role \"nolog\" is not permitted to log in");
    QTest::newRow("login refused, Russian server")
        << kAt + QStringLiteral("ВАЖНО:  28000: для роли \"nolog\" вход запрещён") << false << false
        << K::LoginRefused << true << QStringLiteral("28000")
        << QStringLiteral("для роли \"nolog\" вход запрещён");
    QTest::newRow("no access rule for the host")
        << kAt + QStringLiteral(
                     "FATAL:  28000: no pg_hba.conf entry for host \"10.0.0.9\", "
                     "user \"u1\", database \"Zelkar\", no encryption")
        << false << false << K::LoginRefused << true << QStringLiteral("28000")
        << QStringLiteral(
               "no pg_hba.conf entry for host \"10.0.0.9\", user \"u1\", database "
               "\"Zelkar\", no encryption");
    QTest::newRow("too many connections")
        << kAt + QStringLiteral("FATAL:  53300: sorry, too many clients already") << false << false
        << K::ServerResources << true << QStringLiteral("53300")
        << QStringLiteral("sorry, too many clients already");
    QTest::newRow("server starting")
        << kAt + QStringLiteral("FATAL:  57P03: the database system is starting up") << false
        << false << K::ServerStarting << true << QStringLiteral("57P03")
        << QStringLiteral("the database system is starting up");
    // The first address refused and the second answered. The answer from the server is what is
    // classified, so the row counts as reached.
    QTest::newRow("refused on one address, answered on the next")
        << QStringLiteral(
               "connection to server at \"localhost\" (::1), port 5433 failed: "
               "Connection refused\n\tIs the server running on that host and "
               "accepting TCP/IP connections?\n"
               "connection to server at \"localhost\" (127.0.0.1), port 5433 failed: "
               "FATAL:  28P01: password authentication failed for user \"u1\"\n")
        << false << false << K::WrongPassword << true << QStringLiteral("28P01")
        << QStringLiteral("password authentication failed for user \"u1\"");
    // libpq reports the missing password through its flag, not through a server state. Here 28000
    // is given, the server counts as reached, and the description keeps the attempt prefix while
    // the trailing newline is dropped.
    QTest::newRow("empty password")
        << kAt + QStringLiteral("fe_sendauth: no password supplied\n") << true << false
        << K::PasswordMissing << true << QStringLiteral("28000")
        << kAt + QStringLiteral("fe_sendauth: no password supplied");
    QTest::newRow("empty password, Russian client")
        << kRussianAt + QStringLiteral("fe_sendauth: пароль не указан\n") << true << false
        << K::PasswordMissing << true << QStringLiteral("28000")
        << kRussianAt + QStringLiteral("fe_sendauth: пароль не указан");
    // With no server answer the state is 08001. The description is the whole message, with the
    // newline and tab before the hint folded into one space.
    QTest::newRow("nothing listening")
        << kAt + QStringLiteral(
                     "Connection refused\n\tIs the server running on that host and "
                     "accepting TCP/IP connections?\n")
        << false << false << K::ServerUnreachable << false << QStringLiteral("08001")
        << kAt + QStringLiteral(
                     "Connection refused Is the server running on that host and "
                     "accepting TCP/IP connections?");
    QTest::newRow("nothing listening, Russian client")
        << kRussianAt + QStringLiteral(
                            "В соединении отказано\n\tСервер действительно работает по "
                            "данному адресу и принимает TCP-соединения?\n")
        << false << false << K::ServerUnreachable << false << QStringLiteral("08001")
        << kRussianAt + QStringLiteral(
                            "В соединении отказано Сервер действительно работает по "
                            "данному адресу и принимает TCP-соединения?");
    // The timedOut flag alone makes this NoAnswer.
    QTest::newRow("no answer in time")
        << kAt + QStringLiteral("timeout expired") << false << true << K::NoAnswer << false
        << QStringLiteral("08001") << kAt + QStringLiteral("timeout expired");
    // An answer that is not from the server, as the SSL negotiation text shows, still counts as
    // unreachable.
    QTest::newRow("something else answers")
        << kAt + QStringLiteral("received invalid response to SSL negotiation: H\n") << false
        << false << K::ServerUnreachable << false << QStringLiteral("08001")
        << kAt + QStringLiteral("received invalid response to SSL negotiation: H");
    // "FATAL:" appears here only inside a host name, not after "failed: ", so it is not read as a
    // server error.
    QTest::newRow("unknown host named like a refusal")
        << QStringLiteral(
               "could not translate host name \"FATAL:\" to address: Name or service "
               "not known\n")
        << false << false << K::ServerUnreachable << false << QStringLiteral("08001")
        << QStringLiteral(
               "could not translate host name \"FATAL:\" to address: Name or "
               "service not known");
}

void TestConnectFailure::classifies() {
    QFETCH(QString, message);
    QFETCH(bool, passwordNeeded);
    QFETCH(bool, timedOut);
    QFETCH(DbError::Kind, kind);
    QFETCH(bool, reached);
    QFETCH(QString, sqlState);
    QFETCH(QString, description);

    const ConnectFailure failure = classifyConnectFailure(message, passwordNeeded, timedOut);
    QCOMPARE(int(failure.kind), int(kind));
    QCOMPARE(failure.serverReached, reached);
    QCOMPARE(failure.sqlState, sqlState);
    QCOMPARE(failure.description, description);
}

void TestConnectFailure::splitsConnectionMessage_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QList<ConnectAttemptError>>("expected");

    // Each attempt becomes one error, and libpq's newline-and-tab hint is folded into one space.
    // Without a server state the state field stays empty.
    QTest::newRow("refused, with libpq's hint")
        << QStringLiteral(
               "connection to server at \"127.0.0.1\", port 1 failed: Connection "
               "refused\n\tIs the server running on that host?\n")
        << QList<ConnectAttemptError>{
               {QStringLiteral("connection to server at \"127.0.0.1\", port 1 "
                               "failed: Connection refused Is the server "
                               "running on that host?"),
                QString()}};
    // The state is moved out of the text into its own field, leaving "FATAL:" and its two blanks
    // in place. The LOCATION line is dropped.
    QTest::newRow("server error: state taken out, location left out")
        << QStringLiteral(
               "connection to server on socket \"/s/.s.PGSQL.5432\" failed: FATAL:  "
               "3D000: database \"Zelkar\" does not exist\nLOCATION:  InitPostgres, "
               "postinit.c:948\n")
        << QList<ConnectAttemptError>{{QStringLiteral("connection to server on socket "
                                                      "\"/s/.s.PGSQL.5432\" failed: FATAL:  "
                                                      "database \"Zelkar\" does not exist"),
                                       QStringLiteral("3D000")}};
    // The DETAIL line is kept and joined to its own error with one space.
    QTest::newRow("detail belongs to its error")
        << QStringLiteral(
               "connection to server at \"db\", port 5432 failed: FATAL:  53300: too "
               "many clients\nDETAIL:  limit 3\n")
        << QList<ConnectAttemptError>{
               {QStringLiteral("connection to server at \"db\", port 5432 "
                               "failed: FATAL:  too many clients DETAIL:  limit 3"),
                QStringLiteral("53300")}};
    // Two attempts give two errors, in the order libpq wrote them.
    QTest::newRow("one error per address tried")
        << QStringLiteral(
               "connection to server at \"db\" (::1), port 1 failed: Connection "
               "refused\n\tIs it running?\nconnection to server at \"db\" (127.0.0.1), "
               "port 1 failed: timeout expired")
        << QList<ConnectAttemptError>{
               {QStringLiteral("connection to server at \"db\" (::1), port 1 failed: Connection "
                               "refused Is it running?"),
                QString()},
               {QStringLiteral("connection to server at \"db\" (127.0.0.1), port 1 failed: "
                               "timeout expired"),
                QString()}};
    // An empty message gives an empty list.
    QTest::newRow("nothing") << QString() << QList<ConnectAttemptError>();
}

void TestConnectFailure::splitsConnectionMessage() {
    QFETCH(QString, message);
    QFETCH(QList<ConnectAttemptError>, expected);
    QCOMPARE(zk::splitConnectionMessage(message), expected);
}

QTEST_GUILESS_MAIN(TestConnectFailure)
#include "tst_connectfailure.moc"
