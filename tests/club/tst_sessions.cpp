// Sessions against a real club database: the reload that closes ended sessions, moves, the
// manager's read-only view, link accounting and the fatal lookups.
#include "club/SessionFigures.h"
#include "club/TClub.h"
#include "core/ZKServerCore.h"
#include "lang/ZKlangutils.h"
#include "options/StoreKeys.h"
#include "support/ClubFixture.h"
#include "support/FailureOf.h"
#include "support/TestLanguage.h"
#include "support/TestServer.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace zk;
using namespace zk::test;

namespace {

// A server logged on to a test club, its clock held still unless a test moves it.
struct Server : TestServer {
    // Bound from the base class when the object is built, so the constructor body and every helper
    // below can use them.
    ZKServerCore& core = TestServer::core();
    TClub& club = TestServer::club();
    // Each sound a client was told to play, written as "number:file", for example "2:stopprepay";
    // the tests compare the whole list.
    QStringList sounds;

    Server(const TestDatabase& db, const char* login) {
        // Connected before logOn, so a sound sent while logging on is recorded too; using link()
        // as the context object ends the connection when the link goes away.
        QObject::connect(&link(), &ClientLink::soundPlayed, &link(),
                         [this](const TComputer& c, const QString& file) {
                             sounds << QString::number(c.number) + u':' + file;
                         });
        logOn(db, QLatin1String(login));
        // A failed log-on stops the whole run at once, with every collected error joined one per
        // line, because no later check would mean anything.
        if (!ui.errors.isEmpty()) {
            qFatal("%s", qPrintable(ui.errors.join(u'\n')));
        }
    }

    // Server time as the gateway gives it; start() dates its sessions from this value and the link
    // helpers stamp their marks with it.
    TDateTime now() { return core.gateway().ServerNow(); }
    // One link tick: every computer's link is counted once, then the marks are posted in one batch
    // and awaited. In linkAccountingMarksTheDatabase, a computer that misses four ticks in a row
    // is no longer linked: after three it still is.
    void tickLinks() {
        for (int i = 0; i < club.computers().count(); ++i) {
            club.computers().accountLink(i);
        }
        club.computers().postLinkMarks(core.gateway(), now(), failed());
        marksWritten();
    }
    // The index is zero-based into computers(), unlike computer(number), so answered(1) is
    // computer number 2.
    void answered(int index) {
        club.computers().pingAnswered(index, core.gateway(), now(), failed());
        marksWritten();
    }
    // Failures are gathered rather than failing the test at once. The callback captures this, so
    // each caller waits with marksWritten before the Server can go away.
    DbWorker::Failed failed() {
        return [this](const DbError& error) { markFailures << error.message(); };
    }
    // The marks go to the database's worker; what the test reads next must see them.
    void marksWritten() { QTRY_COMPARE(core.gateway().worker().waiting(), 0); }
    // Messages from marks the worker could not write, in the order they failed.
    QStringList markFailures;
    // Moves the held clock by whole or fractional minutes; a negative value goes back, as the
    // manager test does to see an earlier club.
    void later(double minutes) { clock.set(clock.localNow() + minutes * TDateTime::kMinute); }
    // Club numbers are one-based here: computer(1) is at(0).
    TComputer& computer(int number) { return club.computers().at(number - 1); }

    // A pre-paid money session bought by sum, started a little while ago.
    void start(int number, int tariffId, double money, double minutesAgo = 1, int postpay = 0) {
        // Sum and paid amount are the same, so the whole purchase is paid up front unless postpay
        // is set.
        TSession s;
        s.idComp = computer(number).id;
        s.idTarif = tariffId;
        s.postpay = postpay;
        s.payed = s.summa = money;
        // Backdated by minutesAgo so the session is already running. With the default of 1 minute,
        // a 5-minute purchase has 4 minutes left.
        s.start = s.started = now() - minutesAgo * TDateTime::kMinute;
        s.stop = s.start + 60 * TDateTime::kMinute;
        club.SessionFill(s, computer(number).vip);
        // guarded's result is not checked here; a failed start shows up later as ui.errors or as a
        // computer that is not busy.
        core.guarded([&] { club.StartSession(s); });
    }
    // Counts the event lines that contain the translated stop text anywhere in them, not only
    // lines equal to it.
    int stopEvents() const {
        return int(events.filter(Translate(QStringLiteral("ActionStop"))).size());
    }
};

}  // namespace

class TestSessions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Loaded once, because many checks compare against Translate() output.
    void initTestCase() { QVERIFY(loadTestLanguage()); }
    // Checked before each test, since every test here opens its own TestDatabase.
    void init() { ZK_REQUIRE_DATABASE(); }
    void endedSessionIsClosedWithItsStopEvent();
    void postPaidEndInDebtWarnsAndBeeps();
    void automaticStopShowsTheBillOfItsStop();
    void refusedAutomaticStopIsTriedAgain();
    void swappedSessionsGiveNoStop();
    void swapRacingAnEndMovesNeither();
    void addedMoneyMovesTheEnd();
    void trafficPastFourGibibytesIsKept();
    void managerSeesButWritesNothing();
    void linkAccountingMarksTheDatabase();
    void unknownComputerInASessionIsFatal();
    void tableLimitsAreKept();
    void computerLimitIsTheClubsSetting();
};

// Timeline: 5 minutes bought 1 minute ago, so 4 remain. After 3 more minutes 1 remains and the
// session stays. After 2 more it is a minute past its end, and the reload closes it.
void TestSessions::endedSessionIsClosedWithItsStopEvent() {
    TestDatabase db;
    ClubFixture club(db, 3);
    Server s(db, "t_staff");
    s.start(2, club.tariffId, 5);  // 5 minutes at 60 an hour, one gone
    s.club.ReloadSessions();
    QVERIFY(s.computer(2).busy);
    QVERIFY(!s.computer(1).busy);
    // Days times 1440 gives minutes; qRound absorbs the floating-point error of TDateTime
    // arithmetic.
    QCOMPARE(qRound((s.computer(2).session->stop - s.computer(2).session->start) * 1440), 5);

    s.later(3);
    s.club.ReloadSessions();
    QVERIFY(s.computer(2).busy);
    QCOMPARE(s.stopEvents(), 0);

    s.later(2);
    s.club.ReloadSessions();
    QVERIFY(!s.computer(2).busy);
    // Freeing the computer also leaves a kill pending for its client.
    QVERIFY(s.computer(2).killPending);
    QCOMPARE(s.stopEvents(), 1);
    // The pre-paid end records icon 1; the post-paid debt end below records 2.
    QCOMPARE(s.icons.last(), 1);
    QCOMPARE(s.sounds, QStringList{QStringLiteral("2:stopprepay")});
    // The database row is closed and marked as stopped automatically, not by hand.
    QCOMPARE(db.admin(QStringLiteral("SELECT stopped || '/' || autostop FROM sessions")),
             QStringLiteral("1/1"));
    QVERIFY(s.ui.errors.isEmpty());

    // A further reload finds nothing left to close, so the stop is reported only once.
    s.club.ReloadSessions();
    QCOMPARE(s.stopEvents(), 1);
}

// The sequence returns 1 only on its first call, so only the first update that turns stopped from
// 0 to 1 raises error code 55P03. The grant lets the test login use the sequence from inside the
// trigger.
void TestSessions::refusedAutomaticStopIsTriedAgain() {
    TestDatabase db;
    ClubFixture club(db, 1);
    // The database refuses the first stop it is asked to write, as a lost lock would.
    for (const char* sql :
         {"CREATE SEQUENCE refuse_once", "GRANT USAGE ON SEQUENCE refuse_once TO PUBLIC",
          "CREATE FUNCTION refuse_first_stop() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
          "IF nextval('refuse_once') = 1 THEN "
          "RAISE EXCEPTION 'lock lost' USING ERRCODE = '55P03'; END IF; RETURN NEW; END $$",
          "CREATE TRIGGER refuse_first_stop BEFORE UPDATE ON sessions FOR EACH ROW "
          "WHEN (NEW.stopped = 1 AND OLD.stopped = 0) EXECUTE FUNCTION refuse_first_stop()"}) {
        // Run as the database admin before logging on, so the trigger is in place for the first
        // automatic stop.
        db.admin(QLatin1String(sql));
    }
    Server s(db, "t_staff");
    s.start(1, club.tariffId, 5);
    s.club.ReloadSessions();
    // 1 minute gone plus 5 puts the clock a minute past the 5-minute session's end.
    s.later(5);

    // The refused write leaves the session half closed. The computer stays busy with its session,
    // no stop or sound is reported, and the row still says not stopped.
    s.club.ReloadSessions();
    QVERIFY2(s.computer(1).busy, "not freed while its session is half-closed");
    QVERIFY(s.computer(1).session);
    QVERIFY(s.events.last().startsWith(Translate("AutoStopFailed")));
    QCOMPARE(s.stopEvents(), 0);
    QVERIFY(s.sounds.isEmpty());
    QCOMPARE(db.admin(QStringLiteral("SELECT stopped FROM sessions")), QStringLiteral("0"));

    // The next reload's update draws 2 from the sequence, so the stop goes through and is reported
    // exactly once.
    s.club.ReloadSessions();
    QVERIFY(!s.computer(1).busy);
    QCOMPARE(s.stopEvents(), 1);
    QCOMPARE(s.sounds, QStringList{QStringLiteral("1:stopprepay")});
    QCOMPARE(db.admin(QStringLiteral("SELECT stopped || '/' || autostop FROM sessions")),
             QStringLiteral("1/1"));
    QVERIFY(s.ui.errors.isEmpty());
}

// The two stored settings turn on the negative-balance sound; the second is set to 2 and left as
// that value.
void TestSessions::postPaidEndInDebtWarnsAndBeeps() {
    TestDatabase db;
    ClubFixture club(db, 1);
    db.store(QStringLiteral("bSoundNegativeBalance"), QStringLiteral("1"));
    db.store(QStringLiteral("ZK3Client_sUseSounds"), QStringLiteral("2"));
    db.allowAnyMoment();  // the session began half an hour ago
    Server s(db, "t_staff");
    TSession post;
    post.idComp = s.computer(1).id;
    post.idTarif = club.tariffId;
    post.postpay = 1;
    // For a post-paid session the sum is the credit limit, not money already paid.
    post.payed = post.summa = 200;  // the credit limit
    post.start = post.started = s.now() - 30 * TDateTime::kMinute;
    post.stop = s.now() + TDateTime::kMinute;
    // Called directly rather than through guarded, so a failure here is not turned into ui.errors.
    s.club.StartSession(post);
    s.club.ReloadSessions();
    // 30 minutes at 60 an hour costs 30, owed on top of nothing paid, so the balance is -30.
    QCOMPARE(s.club.money(s.computer(1)).balance, -30.0);
    // Two minutes on, the end set a minute ahead has passed, so the reload stops the session.
    s.later(2);
    s.club.ReloadSessions();
    QCOMPARE(s.stopEvents(), 1);
    QCOMPARE(s.icons.last(), 2);
    QVERIFY(s.events.last().contains(Translate(QStringLiteral("CompStopActionMoneyGet"))));
    // One beep, from the negative-balance setting stored above; the client is sent maxpostpay
    // rather than stopprepay.
    QCOMPARE(s.beeper.played.size(), 1);
    QCOMPARE(s.sounds, QStringList{QStringLiteral("1:maxpostpay")});
}

void TestSessions::automaticStopShowsTheBillOfItsStop() {
    TestDatabase db;
    ClubFixture club(db, 1);
    db.allowAnyMoment();  // the session began half an hour ago
    Server s(db, "t_staff");
    // Arguments: computer 1, a sum of 31, started 30 minutes ago, post-paid. The limit is 31
    // minutes, so the end is 1 minute from now.
    s.start(1, club.tariffId, 31, 30, 1);  // the credit limit: 31 minutes at 60 an hour
    s.club.ReloadSessions();
    const TDateTime stop = s.computer(1).session->stop;
    QCOMPARE(qRound((stop - s.computer(1).session->start) * 1440), 31);
    // The currency follows the amount after one space, as in "31.00 $".
    const QString cur = u' ' + s.core.options().Currency;
    const QString total = Translate("frmCompStop5") + QStringLiteral("%1") + cur;
    // Renders the clients' info lines now, 30 minutes in, so the running total reads 30.00.
    s.link().NotifyClients();  // the last tick before the limit
    QVERIFY(s.computer(1).infoLines.contains(total.arg(QStringLiteral("30.00"))));

    // The next tick comes a minute and a half after the limit.
    s.later(2.5);
    // The reload runs at 32.5 minutes, yet the bill must show 31.00 and the stored end: the cost
    // at the limit, not at the moment of the reload.
    s.club.ReloadSessions();
    QVERIFY(!s.computer(1).busy);
    const QStringList& bill = s.computer(1).infoLines;
    QVERIFY2(bill.contains(total.arg(QStringLiteral("31.00"))), qPrintable(bill.join(u'\n')));
    QVERIFY(bill.contains(Translate("End") + QStringLiteral(": ") + timeOfDayText(stop)));
    // The computed line shows the 31-minute duration as 00:31:00 and its price.
    QVERIFY(bill.contains(Translate("frmCompStop1") + QStringLiteral("00:31:00 ) = 31.00") + cur));
    // The stored cost matches the bill to two decimals.
    QCOMPARE(db.admin(QStringLiteral("SELECT cost::numeric(10,2) FROM sessions")),
             QStringLiteral("31.00"));
}

// Moves come in two kinds: between two busy computers the sessions swap, and onto a free computer
// the session moves and the source is freed. Neither kind counts as a stop.
void TestSessions::swappedSessionsGiveNoStop() {
    TestDatabase db;
    ClubFixture club(db, 3);
    Server s(db, "t_staff");
    s.start(1, club.tariffId, 20);
    s.start(2, club.tariffId, 40);
    s.club.ReloadSessions();
    const int first = s.computer(1).session->idSessions;
    const int second = s.computer(2).session->idSessions;
    // Wrapped in guarded so that a database refusal is reported in ui.errors, which are checked
    // right after.
    s.core.guarded([&] { s.club.MoveSessions(s.computer(1).id, s.computer(2).id); });
    s.later(1);  // the database dates a move by its own clock, which may run ahead of ours
    s.club.ReloadSessions();
    QVERIFY(s.ui.errors.isEmpty());
    // The session ids swapped places while both computers stayed busy.
    QCOMPARE(s.computer(1).session->idSessions, second);
    QCOMPARE(s.computer(2).session->idSessions, first);
    QCOMPARE(s.stopEvents(), 0);
    QVERIFY(s.sounds.isEmpty());

    // Moving onto a free computer frees the first without a stop.
    s.core.guarded([&] { s.club.MoveSessions(s.computer(2).id, s.computer(3).id); });
    s.later(1);
    s.club.ReloadSessions();
    QVERIFY(!s.computer(2).busy);
    QCOMPARE(s.computer(3).session->idSessions, first);
    QCOMPARE(s.stopEvents(), 0);
    // No row was closed by either move.
    QCOMPARE(db.admin(QStringLiteral("SELECT count(*) FROM sessions WHERE stopped = 1")),
             QStringLiteral("0"));
}

// A swap must be all or nothing. If one side's session has ended in the database when the move
// runs, the move fails with WrongState and leaves every part as it was.
void TestSessions::swapRacingAnEndMovesNeither() {
    TestDatabase db;
    ClubFixture club(db, 2);
    Server s(db, "t_staff");
    s.start(1, club.tariffId, 20);
    s.start(2, club.tariffId, 40);
    s.club.ReloadSessions();
    // One text for every sessionsadd row, as "session@computer/closed" in id order, so any change
    // to any row shows up as a different string.
    const QString parts = QStringLiteral(
        "SELECT string_agg(idsessions || '@' || idcomputers || '/' || closed, ' ' ORDER BY id) "
        "FROM sessionsadd");
    const QString before = db.admin(parts);
    // The first session's time runs out between the operator's choice and the swap.
    db.admin(QStringLiteral("UPDATE sessionsadd SET stop = localtimestamp - interval '1 second' "
                            "WHERE idsessions = $1::integer"),
             {QString::number(s.computer(1).session->idSessions)});
    // failureOf runs the call and returns the kind of DbError it ended with.
    QCOMPARE(failureOf([&] { s.club.MoveSessions(s.computer(1).id, s.computer(2).id); }),
             DbError::Kind::WrongState);
    QCOMPARE(db.admin(parts), before);
}

void TestSessions::addedMoneyMovesTheEnd() {
    TestDatabase db;
    ClubFixture club(db, 1);
    Server s(db, "t_staff");
    // Starts now, with no minutes already gone.
    s.start(1, club.tariffId, 10, 0);
    s.club.ReloadSessions();
    const TDateTime before = s.computer(1).session->stop;
    // 5 more at 60 an hour adds 5 minutes to the end, and the paid amount goes from 10 to 15.
    s.core.guarded([&] { s.club.AddMoney(s.computer(1), 5); });
    s.club.ReloadSessions();
    QVERIFY(s.ui.errors.isEmpty());
    QCOMPARE(s.computer(1).session->payed, 15.0);
    QCOMPARE(qRound((s.computer(1).session->stop - before) * 1440), 5);
}

void TestSessions::trafficPastFourGibibytesIsKept() {
    TestDatabase db;
    ClubFixture club(db, 1);
    // With traffic free, adding it changes only the count, not the money or the end.
    db.store(QStringLiteral("TrafficCost"), QStringLiteral("0"));  // the count alone is checked
    Server s(db, "t_staff");
    s.start(1, club.tariffId, 10, 0);
    s.club.ReloadSessions();
    // 5 << 30 is 5368709120, above 2^32 (4294967296). A 32-bit count would keep only 1073741824.
    constexpr quint64 kFiveGibibytes = 5ULL << 30;
    // guarded returns false on failure; the message shows errors and events to explain it.
    QVERIFY2(s.core.guarded([&] { s.club.AddTraffic(s.computer(1), kFiveGibibytes); }),
             qPrintable(s.ui.errors.join(u'\n') + s.events.join(u'\n')));
    s.club.ReloadSessions();
    QVERIFY2(s.ui.errors.isEmpty(), qPrintable(s.ui.errors.join(u'\n')));
    QCOMPARE(s.computer(1).session->traffic, kFiveGibibytes);
    QCOMPARE(db.admin(QStringLiteral("SELECT traffic FROM sessions")),
             QString::number(kFiveGibibytes));
}

// The staff desk starts a session that ends 4 minutes later. The manager's desk, 10 minutes on,
// shows it ended and reports the stop, but plays no sound and writes nothing: the row stays
// unstopped.
void TestSessions::managerSeesButWritesNothing() {
    TestDatabase db;
    ClubFixture club(db, 2);
    Server staff(db, "t_staff");
    staff.start(1, club.tariffId, 5);
    Server boss(db, "t_boss");
    boss.club.ReloadSessions();
    QVERIFY(boss.computer(1).busy);
    boss.later(10);
    boss.club.ReloadSessions();
    QVERIFY(!boss.computer(1).busy);
    QCOMPARE(boss.stopEvents(), 1);
    QVERIFY(boss.sounds.isEmpty());
    QVERIFY(boss.ui.errors.isEmpty());
    QCOMPARE(db.admin(QStringLiteral("SELECT stopped FROM sessions")), QStringLiteral("0"));

    // Back in time the manager sees the club as it was.
    boss.later(-10);
    boss.club.ReloadSessions();
    QVERIFY(boss.computer(1).busy);
}

void TestSessions::linkAccountingMarksTheDatabase() {
    TestDatabase db;
    ClubFixture club(db, 2);
    Server s(db, "t_staff");
    // Three silent ticks: both computers are still linked.
    for (int tick = 1; tick <= 3; ++tick) {
        s.tickLinks();
    }
    QVERIFY(s.computer(1).linked);
    // Computer 2 answers. The fourth tick then unlinks only computer 1, which has been silent four
    // times, and records one uncontrolled computer.
    s.answered(1);
    s.tickLinks();
    QVERIFY(!s.computer(1).linked);
    QVERIFY(s.computer(2).linked);
    QCOMPARE(db.admin(QStringLiteral("SELECT count(*) FROM uncontrolcomp")), QStringLiteral("1"));
    // Three more silent ticks bring computer 2 to four misses in a row as well, so two
    // uncontrolled computers are recorded.
    s.tickLinks();
    s.tickLinks();
    s.tickLinks();
    QVERIFY(!s.computer(2).linked);
    QCOMPARE(db.admin(QStringLiteral("SELECT count(*) FROM uncontrolcomp")), QStringLiteral("2"));
    // An answer relinks computer 1 at once and resets its missed count.
    s.answered(0);
    QVERIFY(s.computer(1).linked);
    QCOMPARE(s.computer(1).missedAnswers, 0);

    // A minute on, the silent computer is still being marked; the other answered long ago.
    s.later(1);
    s.tickLinks();
    // A second desk, logged on as manager, can only learn the links from what the staff desk
    // wrote.
    Server boss(db, "t_boss");
    boss.later(1);
    // One core tick reads the marks; waiting for the worker makes sure that read has finished
    // before the checks.
    boss.core.tick();
    boss.marksWritten();  // the manager's desk reads the marks on the worker
    QVERIFY2(boss.computer(1).linked, "answered again");
    QVERIFY2(!boss.computer(2).linked, "still silent in the database's record");
}

void TestSessions::unknownComputerInASessionIsFatal() {
    TestDatabase db;
    ClubFixture club(db, 1);
    Server s(db, "t_staff");
    // The computer is added after the staff desk loaded its computers, so a session on it names an
    // id the desk does not know.
    const QString id = db.admin(QStringLiteral(
        "INSERT INTO computers (number, ipaddress) VALUES (9, '127.0.0.9') RETURNING id"));
    // Runs zk_bootstrap_login again for t_staff with the test password from the environment before
    // the session is started.
    db.admin(QStringLiteral("SELECT zk_bootstrap_login('t_staff', 'Operators', $1)"),
             {qEnvironmentVariable("ZK_TEST_PASSWORD")});
    s.core.guarded([&] {
        TSession x;
        x.idComp = id.toInt();
        x.idTarif = club.tariffId;
        x.payed = x.summa = 10;
        x.start = x.started = s.now();
        x.stop = s.now() + 10 * TDateTime::kMinute;
        s.club.StartSession(x);
    });
    // Loading sessions hits the unknown id, logs the lost-id event, shows the critical notice and
    // asks to quit, without turning it into ui.errors.
    s.core.runAction(Action::evLoadSessions);
    QVERIFY(s.events.contains(QStringLiteral("ComputersGetIndex: Lost id of computer")));
    QCOMPARE(s.ui.notices.last().text, Translate(QStringLiteral("HighCryticalError")));
    QVERIFY(s.ui.quit);
    QVERIFY(s.ui.errors.isEmpty());
}

void TestSessions::tableLimitsAreKept() {
    TestDatabase db;
    // The shipped default of the computer limit, read from its setting's default text.
    const int computerLimit = QString(store::kMaxComputers.defaultText).toInt();
    // Three computers more than the limit, so exactly three are left out.
    ClubFixture club(db, computerLimit + 3);
    // kMaxTariffs extra tariffs on top of the fixture's own, so the tariff list is over its limit
    // as well.
    for (int i = 0; i < TariffTable::kMaxTariffs; ++i) {
        db.admin(QStringLiteral("INSERT INTO tarifs (name) VALUES ($1)"),
                 {QStringLiteral("extra %1").arg(i)});
    }
    Server s(db, "t_staff");
    // Both lists are cut at their limits instead of refusing to load.
    QCOMPARE(s.club.computers().count(), computerLimit);
    QCOMPARE(s.club.tariffs().count(), TariffTable::kMaxTariffs);
    QVERIFY(!s.events.filter(QStringLiteral("3 more were not loaded")).isEmpty());
    // The bracketed counts are compared as literal text.
    QVERIFY(s.events.contains(Translate(QStringLiteral("dsLoadComputersOk")) +
                              QStringLiteral(" [100]")));
    QVERIFY(
        s.events.contains(Translate(QStringLiteral("dsLoadTarifsOk")) + QStringLiteral(" [49]")));
}

void TestSessions::computerLimitIsTheClubsSetting() {
    TestDatabase db;
    ClubFixture club(db, 8);
    // The club's stored limit overrides the default. With 8 computers and a limit of 5, three are
    // left out.
    db.store(QString(store::kMaxComputers.name), QStringLiteral("5"));
    Server s(db, "t_staff");
    QCOMPARE(s.club.computers().count(), 5);
    // The five kept are the first five fixture computers, in order: the fifth loaded is the
    // fixture's fifth.
    QCOMPARE(s.club.computers().at(4).id, club.computerIds[4]);
    QVERIFY(!s.events.filter(QStringLiteral("3 more were not loaded")).isEmpty());
}

QTEST_GUILESS_MAIN(TestSessions)
#include "tst_sessions.moc"
