/*
 * Tests splitConnectionMessage, which turns the text of a failed connection into a list of
 * DatabaseError values, each holding a description and a SQL state. It also tests the message a
 * ConnectionFailed builds from such a list. The data rows feed one test slot through QFETCH, and
 * QCOMPARE prints a mismatching error with the toString specialisation below.
 */
#include "DatabaseError.h"

#include <QTest>

using namespace zk::install;

// Needed so that QTest columns and QFETCH can carry DatabaseError and lists of it.
Q_DECLARE_METATYPE(DatabaseError)

namespace QTest {
// QCOMPARE calls this to print a value that differs, for example "[3D000] connection to server
// ...", and frees the qstrdup copy itself.
template <>
char* toString(const DatabaseError& error) {
    return qstrdup(
        qPrintable(QLatin1String("[") + error.sqlState + QLatin1String("] ") + error.description));
}
}  // namespace QTest

class TestDatabaseError : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void splitsConnectionMessage_data();
    void splitsConnectionMessage();
    void formatsEveryError();
};

void TestDatabaseError::splitsConnectionMessage_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QList<DatabaseError>>("expected");

    // The line end and tab before libpq's hint become one blank, and the final line end is
    // dropped.
    QTest::newRow("refused, with libpq's hint")
        << QStringLiteral(
               "connection to server at \"127.0.0.1\", port 1 failed: Connection "
               "refused\n\tIs the server running on that host?\n")
        << QList<DatabaseError>{{QStringLiteral("connection to server at \"127.0.0.1\", port 1 "
                                                "failed: Connection refused Is the server "
                                                "running on that host?"),
                                 QString()}};
    // The five-character state after "FATAL:  " moves into sqlState and leaves the description,
    // and the LOCATION line is dropped altogether.
    QTest::newRow("server error: state taken out, location left out")
        << QStringLiteral(
               "connection to server on socket \"/s/.s.PGSQL.5432\" failed: FATAL:  "
               "3D000: database \"Zelkar\" does not exist\nLOCATION:  InitPostgres, "
               "postinit.c:948\n")
        << QList<DatabaseError>{{QStringLiteral("connection to server on socket "
                                                "\"/s/.s.PGSQL.5432\" failed: FATAL:  database "
                                                "\"Zelkar\" does not exist"),
                                 QStringLiteral("3D000")}};
    // Unlike LOCATION, a DETAIL line stays in the description, joined to it by one blank.
    QTest::newRow("detail belongs to its error")
        << QStringLiteral(
               "connection to server at \"db\", port 5432 failed: FATAL:  53300: too "
               "many clients\nDETAIL:  limit 3\n")
        << QList<DatabaseError>{
               {QStringLiteral("connection to server at \"db\", port 5432 "
                               "failed: FATAL:  too many clients DETAIL:  limit 3"),
                QStringLiteral("53300")}};
    // Each "connection to server" line opens a new error, so two addresses tried give two entries,
    // each keeping its own hint.
    QTest::newRow("one error per address tried")
        << QStringLiteral(
               "connection to server at \"db\" (::1), port 1 failed: Connection "
               "refused\n\tIs it running?\nconnection to server at \"db\" (127.0.0.1), "
               "port 1 failed: timeout expired")
        << QList<DatabaseError>{
               {QStringLiteral("connection to server at \"db\" (::1), port 1 failed: Connection "
                               "refused Is it running?"),
                QString()},
               {QStringLiteral("connection to server at \"db\" (127.0.0.1), port 1 failed: "
                               "timeout expired"),
                QString()}};
    // A null message gives an empty list, not one empty error.
    QTest::newRow("nothing") << QString() << QList<DatabaseError>();
}

void TestDatabaseError::splitsConnectionMessage() {
    QFETCH(QString, message);
    QFETCH(QList<DatabaseError>, expected);
    QCOMPARE(splitConnectionMessage(message), expected);
}

// Each error gives three lines, the native error is written as 0 whatever the input, and a null
// state leaves "SQL State: " bare.
void TestDatabaseError::formatsEveryError() {
    const ConnectionFailed failure({{QStringLiteral("refused"), QString()},
                                    {QStringLiteral("no such role"), QStringLiteral("28000")}});
    QCOMPARE(failure.message(), QStringLiteral("Ошибка при подключении:\n"
                                               "Description: refused\n"
                                               "Native error: 0\n"
                                               "SQL State: \n"
                                               "Description: no such role\n"
                                               "Native error: 0\n"
                                               "SQL State: 28000"));
}

QTEST_GUILESS_MAIN(TestDatabaseError)
#include "tst_databaseerror.moc"
