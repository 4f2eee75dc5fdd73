// Rows streamed from the database one at a time: what arrives, what a failure half-way leaves
// behind, the report's own time limit, and a report stopped by the operator.
#include "db/DbError.h"
#include "reports/ReportJob.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace zk;
using namespace zk::test;

namespace {

// Keeps what arrives; throws at the row asked to.
struct Recorder : DbRowSink {
    QStringList columnNames;
    QVector<unsigned int> types;
    QStringList rows;
    // -1 never throws. Otherwise it throws when this many rows are already kept, so 1 stops at the
    // second row.
    int throwAtRow = -1;

    // Column names and types arrive before any row, even when the result has no rows.
    void columns(const QVector<DbColumn>& columns) override {
        for (const DbColumn& column : columns) {
            columnNames << column.name;
            types << column.typeOid;
        }
    }
    void row(const DbRowView& row) override {
        if (rows.size() == throwAtRow) {
            throw std::runtime_error("the sink gave up");
        }
        // Only the first column is kept, with NULL written for a null value.
        rows << (row.isNull(0) ? QStringLiteral("NULL") : QString::fromUtf8(row.value(0)));
    }
};

// Milliseconds, passed as the time limit of each stream.
constexpr int kMinute = 60000;

}  // namespace

class TestReportStream : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { ZK_REQUIRE_DATABASE(); }
    void rowsArriveInOrderWithTheirTypes();
    void failuresLeaveTheConnectionUsable();
    void reportTimeLimitEndsALongQuery();
    void secondConnectionOpensWithTheFirstOnesSettings();
    void cancelledReportLeavesNoFiles();
};

void TestReportStream::rowsArriveInOrderWithTheirTypes() {
    TestDatabase db(TestDatabase::Content::Nothing);
    DbConnection connection;
    openAsSuperuser(connection, db.name());
    Recorder sink;
    // $1 is bound to "3", giving three rows, and the CASE turns row 2 into NULL.
    connection.streamWithin(
        kMinute,
        QStringLiteral("SELECT CASE WHEN g = 2 THEN NULL ELSE g::text END AS \"Value\", "
                       "1.5::numeric AS n, now()::timestamp AS t "
                       "FROM generate_series(1, $1::integer) g"),
        {"3"}, sink);
    QCOMPARE(sink.columnNames,
             (QStringList{QStringLiteral("Value"), QStringLiteral("n"), QStringLiteral("t")}));
    // These are PostgreSQL's type OIDs for text, numeric and timestamp, matching the casts in the
    // query.
    QCOMPARE(sink.types, (QVector<unsigned int>{25, 1700, 1114}));
    QCOMPARE(sink.rows,
             (QStringList{QStringLiteral("1"), QStringLiteral("NULL"), QStringLiteral("3")}));

    Recorder empty;
    // A query with no rows still reports its single column.
    connection.streamWithin(kMinute, QStringLiteral("SELECT 1 AS one WHERE false"), {}, empty);
    QCOMPARE(empty.columnNames, QStringList{QStringLiteral("one")});
    QVERIFY(empty.rows.isEmpty());
}

void TestReportStream::failuresLeaveTheConnectionUsable() {
    TestDatabase db(TestDatabase::Content::Nothing);
    DbConnection connection;
    openAsSuperuser(connection, db.name());
    // g = 1 gives 5 and g = 2 gives 10, but g = 3 divides by zero. SQLSTATE 22012 is
    // division_by_zero.
    const QString query =
        QStringLiteral("SELECT (10 / (3 - g))::text FROM generate_series(1, 5000) g");

    Recorder failing;
    try {
        connection.streamWithin(kMinute, query, {}, failing);
        QFAIL("a division by zero went through");
    } catch (const DbError& error) {
        QCOMPARE(error.sqlState(), QStringLiteral("22012"));
    }
    // The two rows before the failing one are delivered first.
    QCOMPARE(failing.rows, (QStringList{QStringLiteral("5"), QStringLiteral("10")}));
    // A plain query right after the error works, so the connection is still in use.
    QCOMPARE(connection.query(QStringLiteral("SELECT 7 AS x")).text(0, QStringLiteral("x")),
             QStringLiteral("7"));

    Recorder quitting;
    quitting.throwAtRow = 1;
    // An exception from the sink passes out of streamWithin as it was thrown. The connection must
    // still answer afterwards.
    QVERIFY_THROWS_EXCEPTION(
        std::runtime_error,
        connection.streamWithin(kMinute,
                                QStringLiteral("SELECT g::text FROM generate_series(1, 100000) g"),
                                {}, quitting));
    QCOMPARE(connection.query(QStringLiteral("SELECT 8 AS x")).text(0, QStringLiteral("x")),
             QStringLiteral("8"));
    // Nothing of the abandoned statement's transaction is left open: a savepoint needs one.
    QVERIFY_THROWS_EXCEPTION(DbError, connection.execute("SAVEPOINT open_transaction"));
}

void TestReportStream::reportTimeLimitEndsALongQuery() {
    TestDatabase db(TestDatabase::Content::Nothing);
    DbConnection connection;
    openAsSuperuser(connection, db.name());
    Recorder sink;
    try {
        // A 100 ms limit against a 30 s sleep must end as a Timeout, not as a general error.
        connection.streamWithin(100, QStringLiteral("SELECT pg_sleep(30)::text"), {}, sink);
        QFAIL("the time limit did not end the query");
    } catch (const DbError& error) {
        QCOMPARE(error.kind(), DbError::Kind::Timeout);
    }
    // After the stream statement_timeout is back to 0, so the limit applied only to that one
    // query.
    QCOMPARE(connection.query(QStringLiteral("SHOW statement_timeout"))
                 .text(0, QStringLiteral("statement_timeout")),
             QStringLiteral("0"));
}

void TestReportStream::secondConnectionOpensWithTheFirstOnesSettings() {
    TestDatabase db;
    SystemClock systemClock;
    ServerClock clock(systemClock);
    Gateway gateway(clock);
    QVERIFY(!gateway.connectTo(db.login(QStringLiteral("t_boss"))));
    DbConnection second;
    // The report connection uses the first one's parameters: same login, same database and
    // DateStyle "ISO, YMD".
    second.openWith(gateway.ReportConnectionParameters());
    const DbRows who =
        second.query(QStringLiteral("SELECT session_user AS login, current_database() AS base, "
                                    "current_setting('DateStyle') AS style"));
    QCOMPARE(who.text(0, QStringLiteral("login")), QStringLiteral("t_boss"));
    QCOMPARE(who.text(0, QStringLiteral("base")), db.name());
    QCOMPARE(who.text(0, QStringLiteral("style")), QStringLiteral("ISO, YMD"));
}

void TestReportStream::cancelledReportLeavesNoFiles() {
    TestDatabase db;
    // 200000 log rows of 200 characters each, so the stream is still running when it is stopped.
    db.admin(
        QStringLiteral("INSERT INTO logs (moment, message, idusers) SELECT localtimestamp(0), "
                       "repeat('x', 200), u.id "
                       "FROM users u, generate_series(1, 200000) WHERE u.name = 't_boss'"));
    SystemClock systemClock;
    ServerClock clock(systemClock);
    Gateway gateway(clock);
    QVERIFY(!gateway.connectTo(db.login(QStringLiteral("t_boss"))));
    QTemporaryDir cache;
    const ReportFiles files(cache.path());
    ReportRequest request;
    request.begin = TDateTime::encode(2031, 3, 1);
    request.end = TDateTime::encode(2031, 3, 2);
    // An empty stylesheet is enough here, since the report never gets as far as the transform.
    request.styleSheet =
        "<xsl:stylesheet version=\"1.0\" "
        "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\"/>";
    ReportJob job(gateway.ReportConnectionParameters(), request, files, kMinute, QLocale::c());
    QSignalSpy progress(&job, &ReportJob::progressed);
    std::exception_ptr outcome;
    // The job runs on a worker thread. Its exception is caught into outcome, because an exception
    // cannot cross threads, and it is rethrown here after wait().
    QThread* worker = QThread::create([&] {
        try {
            job.run();
        } catch (...) {
            outcome = std::current_exception();
        }
    });
    // Stopped while the log is on its way.
    connect(
        &job, &ReportJob::progressed, &job,
        [&](int, qint64 rows) {
            if (rows >= 2000) {
                job.cancel();
            }
        },
        Qt::DirectConnection);
    worker->start();
    // Ten minutes at most, so a job that ignored the cancel would not hang the run forever.
    QVERIFY(worker->wait(10 * kMinute));
    delete worker;
    QVERIFY(outcome);
    QVERIFY_THROWS_EXCEPTION(ReportCancelled, std::rethrow_exception(outcome));
    QVERIFY(!progress.isEmpty());
    // A cancelled report leaves no document, no page and no part files in the cache folder.
    QVERIFY(!QFile::exists(files.document));
    QVERIFY(!QFile::exists(files.page));
    QVERIFY(QDir(files.folder).entryList({ReportFiles::partPattern()}).isEmpty());
}

QTEST_GUILESS_MAIN(TestReportStream)
#include "tst_reportstream.moc"
