// The database worker: calls posted from the window's thread run on a connection of their own,
// in order, and come back to the window's thread; a lost connection opens again and a log-off
// forgets what was posted before it.
#include "gateway/Gateway.h"
#include "support/ClubFixture.h"
#include "support/GatewaySession.h"
#include "support/TestDatabase.h"

#include <QThread>
#include <QtTest>

using namespace zk;
using zk::test::ClubFixture;
using zk::test::TestDatabase;

using Session = zk::test::GatewaySession;

namespace {

// What came back for one posted call.
struct Outcome {
    bool done = false;
    bool failed = false;
    ResultSet rows;
    DbError::Kind kind = DbError::Kind::Other;
    QThread* thread = nullptr;

    // The two callbacks capture this, so an Outcome must stay at the same address until its answer
    // comes. The tests keep each one as a local, or in a vector sized before anything is posted
    // and never resized afterwards.
    void post(DbWorker& worker, const ProcCall& call) {
        worker.post(
            call,
            [this](const ResultSet& r) {
                done = true;
                rows = r;
                thread = QThread::currentThread();
            },
            [this](const DbError& e) {
                failed = true;
                kind = e.kind();
                thread = QThread::currentThread();
            });
    }
    // True once either callback has run. The QTRY_ macros spin the event loop while they wait on
    // it, which is what lets a callback queued back to this thread run at all.
    bool came() const { return done || failed; }
};

// Counts lock requests in the test's own database that are not yet granted. A reading of "1" means
// exactly one statement is blocked, which is how the lock tests know the worker's call has reached
// the database and is waiting there.
const QString kWaitingLocks = QStringLiteral(
    "SELECT count(*) FROM pg_locks l JOIN pg_database d ON d.oid = l.database "
    "WHERE NOT l.granted AND d.datname = current_database()");

// Holds the hardware table until COMMIT, so that a call reading it waits in the database.
std::unique_ptr<DbConnection> lockHardware(const TestDatabase& db) {
    // The holder gets a connection of its own, apart from both the window's and the worker's
    // connections. BEGIN without COMMIT keeps the ACCESS EXCLUSIVE lock for as long as the
    // transaction is open, and only the caller's later "COMMIT" on the returned holder lets the
    // waiting reader go on.
    auto holder = std::make_unique<DbConnection>();
    test::openAsSuperuser(*holder, db.name());
    holder->execute("BEGIN; LOCK TABLE hardware IN ACCESS EXCLUSIVE MODE");
    return holder;
}

// This is the call the lock tests post. The tests expect it to block while lockHardware's
// transaction is open, and they check that through kWaitingLocks.
ProcCall hardwareOfFirst() {
    return ProcCall(QStringLiteral("HardwareSelect")).integer(QStringLiteral("idComputers"), 1);
}

// pg_backend_pid answers with the server process serving the connection that ran the call.
// Comparing it between calls tells whether two calls used the same connection.
ProcCall backendPid() {
    return ProcCall(QStringLiteral("pg_backend_pid"));
}

}  // namespace

class TestDbWorker : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs init before every test slot, so each test checks for the database on its own.
    void init() { ZK_REQUIRE_DATABASE(); }
    void callsComeBackInOrderOnTheWindowsThread();
    void windowGoesOnWhileAWorkerCallWaits();
    void lostConnectionOpensAgain();
    void logOffForgetsWhatWasPosted();
    void hostileTextListsRoundTrip();
};

void TestDbWorker::callsComeBackInOrderOnTheWindowsThread() {
    TestDatabase db;
    Session s(db, QStringLiteral("t_staff"));
    // Five identical calls are posted back to back, with no wait between them, so they queue on
    // the worker.
    std::vector<Outcome> outcomes(5);
    for (Outcome& o : outcomes) {
        o.post(s.gateway.worker(), backendPid());
    }
    Outcome refused;  // a value the database will not take comes back as its kind of error
    // One name is sent against an empty list of values. The test expects the database to refuse
    // this, and to refuse it as InvalidValue.
    refused.post(s.gateway.worker(), ProcCall(QStringLiteral("HardwareCompare"))
                                         .integer(QStringLiteral("idComputers"), 1)
                                         .textList(QStringLiteral("names"), {QStringLiteral("a")})
                                         .textList(QStringLiteral("hw_values"), {}));
    // Only the last call is awaited. Calls run in the order they were posted, so once the refused
    // call has answered, all five earlier calls must already have answered too.
    QTRY_VERIFY(refused.came());
    // With every answer delivered, nothing is left counted as waiting.
    QCOMPARE(s.gateway.worker().waiting(), 0);
    // OpenQuery runs on the window's own connection. Each worker result must differ from this pid,
    // and all five must equal the first one, which shows that a single connection was opened for
    // the worker and then reused.
    const qint64 mine =
        s.gateway.OpenQuery(backendPid()).integer(0, QStringLiteral("pg_backend_pid"));
    for (const Outcome& o : outcomes) {
        QVERIFY(o.done);
        // Each callback ran on the test's thread, so the answer was handed back rather than
        // delivered on the worker's thread.
        QCOMPARE(o.thread, QThread::currentThread());
        QVERIFY(o.rows.integer(0, QStringLiteral("pg_backend_pid")) != mine);
        QCOMPARE(o.rows.integer(0, QStringLiteral("pg_backend_pid")),
                 outcomes.front().rows.integer(0, QStringLiteral("pg_backend_pid")));
    }
    QVERIFY(refused.failed);
    QCOMPARE(refused.kind, DbError::Kind::InvalidValue);
    QCOMPARE(refused.thread, QThread::currentThread());
}

void TestDbWorker::windowGoesOnWhileAWorkerCallWaits() {
    TestDatabase db;
    // The fixture's 2 is the row count that ComputersSelect is expected to return below.
    ClubFixture fixture(db, 2);
    Session s(db, QStringLiteral("t_staff"));
    const auto holder = lockHardware(db);
    Outcome waiting;
    waiting.post(s.gateway.worker(), hardwareOfFirst());
    // The call is in the database, waiting for the lock...
    QTRY_COMPARE(db.admin(kWaitingLocks), QStringLiteral("1"));
    // ... and the window's own calls go on meanwhile.
    QCOMPARE(s.gateway.OpenQuery(ProcCall(QStringLiteral("ComputersSelect"))).rowCount(), 2);
    // Any answer already queued for this thread is delivered here. If the worker had answered,
    // came() would now be true.
    QCoreApplication::processEvents();
    QVERIFY(!waiting.came());
    // A call that is blocked in the database still counts as waiting.
    QCOMPARE(s.gateway.worker().waiting(), 1);
    // Ending the holder's transaction frees the lock, so the worker's read can finish and its
    // answer come back.
    holder->execute("COMMIT");
    QTRY_VERIFY(waiting.done);
}

void TestDbWorker::lostConnectionOpensAgain() {
    TestDatabase db;
    Session s(db, QStringLiteral("t_staff"));
    Outcome first;
    first.post(s.gateway.worker(), backendPid());
    // This first call opens the worker's connection and reports that connection's server pid.
    QTRY_VERIFY(first.done);
    const QString pid = QString::number(first.rows.integer(0, QStringLiteral("pg_backend_pid")));
    // The admin connection ends the worker's server process; the 5000 passed to
    // pg_terminate_backend is its wait in milliseconds. The pid is bound as text and cast to
    // integer in the statement.
    db.admin(QStringLiteral("SELECT pg_terminate_backend($1::integer, 5000)"), {pid});
    Outcome lost;
    // The worker only finds out about the loss when it uses the connection. So the next call fails
    // as ConnectionLost; it is not retried on a new connection.
    lost.post(s.gateway.worker(), backendPid());
    QTRY_VERIFY(lost.came());
    QVERIFY(lost.failed);
    QCOMPARE(lost.kind, DbError::Kind::ConnectionLost);
    Outcome again;
    // The call after the failed one opens a new connection, which shows up as a different pid.
    again.post(s.gateway.worker(), backendPid());
    QTRY_VERIFY(again.came());
    QVERIFY(again.done);
    QVERIFY(QString::number(again.rows.integer(0, QStringLiteral("pg_backend_pid"))) != pid);
    // the window's own connection was never touched
    QVERIFY(s.gateway.IsConnected());
}

void TestDbWorker::logOffForgetsWhatWasPosted() {
    TestDatabase db;
    ClubFixture fixture(db, 1);
    Session s(db, QStringLiteral("t_staff"));
    const auto holder = lockHardware(db);
    Outcome before;
    before.post(s.gateway.worker(), hardwareOfFirst());
    QTRY_COMPARE(db.admin(kWaitingLocks), QStringLiteral("1"));
    // The connection is closed while `before` is still blocked on the lock in the database.
    s.gateway.closeConnection();
    Outcome unconnected;  // nothing to run on until the next logon
    // This is checked straight after post, with no QTRY, so when there is no connection the error
    // callback runs within post itself.
    unconnected.post(s.gateway.worker(), backendPid());
    QVERIFY(unconnected.failed);
    QCOMPARE(unconnected.kind, DbError::Kind::NotConnected);

    // The session logs on again as a different login, so current_user shows which login the
    // worker's new connection uses.
    s.logOn(db, QStringLiteral("t_tech"));
    Outcome after;
    after.post(s.gateway.worker(), ProcCall(QStringLiteral("current_user")));
    // The lock is released only after `after` has been posted. Because calls run one by one,
    // `after` cannot run until the worker is no longer held up on `before`.
    holder->execute("COMMIT");
    // Calls run one after another, so the answer of the later call comes after the earlier
    // one's would have.
    QTRY_VERIFY(after.came());
    QCoreApplication::processEvents();
    // Even after the queue is flushed, `before` never reports. Its answer was dropped when the
    // session logged off.
    QVERIFY(!before.came());
    QVERIFY2(after.done, "the call after the new logon failed");
    // The worker's connection after the new logon runs as the new login, not the earlier one.
    QCOMPARE(after.rows.text(0, QStringLiteral("current_user")),
             db.login(QStringLiteral("t_tech")).user);
}

void TestDbWorker::hostileTextListsRoundTrip() {
    TestDatabase db;
    ClubFixture fixture(db, 1);
    db.store(QStringLiteral("ActivateHardwareControl"), QStringLiteral("1"));
    Session s(db, QStringLiteral("t_staff"));
    // Each name is chosen to be hard to carry in a text list: a single quote; backslashes with an
    // escaped double quote; braces and commas from array-literal syntax; the word NULL; a null
    // QString; Cyrillic; and a 3000-character string. Every one must come back unchanged.
    const QStringList names = {
        QStringLiteral("it's"),      QStringLiteral("back\\slash \\\" {braces}, commas"),
        QStringLiteral("NULL"),      QString(),
        QStringLiteral("Кириллица"), QString(3000, u'Я')};
    // Each value is its name plus " value", so a value that came back paired with the wrong name,
    // or in the wrong row, would show up.
    QStringList values;
    for (const QString& n : names) {
        values << n + QStringLiteral(" value");
    }
    Outcome compared;
    compared.post(s.gateway.worker(),
                  ProcCall(QStringLiteral("HardwareCompare"))
                      .integer(QStringLiteral("idComputers"), fixture.computerIds[0])
                      .textList(QStringLiteral("names"), names)
                      .textList(QStringLiteral("hw_values"), values));
    QTRY_VERIFY(compared.came());
    QVERIFY(compared.done);
    // One row comes back for each name, in the order posted, and each row is reported as ADDED.
    QCOMPARE(compared.rows.rowCount(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(compared.rows.text(i, QStringLiteral("kind")), QStringLiteral("ADDED"));
        QCOMPARE(compared.rows.text(i, QStringLiteral("name")), names[i]);
        QCOMPARE(compared.rows.text(i, QStringLiteral("value")), values[i]);
    }
}

QTEST_GUILESS_MAIN(TestDbWorker)
#include "tst_dbworker.moc"
