// The shift report against a real club database: a day at the desk adds up to the cash the
// database holds, to the cent, and a shift is closed once.
#include "club/TClub.h"
#include "core/ZKServerCore.h"
#include "gateway/ProcCall.h"
#include "lang/ZKlangutils.h"
#include "shift/ShiftReportModel.h"
#include "shift/frmCurrentReport.h"
#include "support/ClubFixture.h"
#include "support/FailureOf.h"
#include "support/TestLanguage.h"
#include "support/TestServer.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace zk;
using namespace zk::test;
using namespace Qt::StringLiterals;

namespace {

// A club whose desk took money today: a guest paid 20 and 10 and got 5 back at the stop, with
// 3.5 MB of traffic and 2 pages in his cost; a customer's session from his account; goods for
// 7.5; 50 paid onto the account and 20 paid back.
struct Day {
    // Declared before club so the database exists when the fixture writes its two computers and
    // tariff into it, since members are built in declaration order.
    TestDatabase db;
    ClubFixture club{db, 2};
    int account = 0;

    Day() {
        // A megabyte counts here as a million bytes and costs 2, and a page 1.5, so the guest's
        // 3500000 bytes come to 3.5 × 2 = 7 and his 2 pages to 3.
        db.store(u"TrafficByteInMB"_s, u"1000000"_s);
        db.store(u"TrafficCost"_s, u"2"_s);
        db.store(u"printers\\DefaultPrinter"_s, u"1.5"_s);
        account = ClubFixture::addAccount(db, u"Ira"_s, u"pw"_s, 100);
        // Holds the first computer, the tariff and the account as text, in the order the
        // statements take them as $1, $2 and $3; the guest's session uses the first two, and the
        // account money uses only the third.
        const QStringList ids = {QString::number(club.computerIds[0]),
                                 QString::number(club.tariffId), QString::number(account)};
        // Writes the guest's session, with 30 paid and 25 cost, together with its two payments: 20
        // at the start and 10 an hour later, each with the session's computer, times and operator.
        db.admin(
            u"WITH op AS (SELECT id FROM users WHERE name = 't_staff'), "
            "g AS (INSERT INTO sessions (idcomputers, idtarifs, start, stop, payed, cost, "
            "traffic, printed, operator, stopped) SELECT $1::integer, $2::integer, "
            "localtimestamp(0) - interval '3 hours', localtimestamp(0) - interval '1 hour', "
            "30, 25, 3500000, 2, op.id, 1 FROM op RETURNING id, idcomputers, start, stop, "
            "operator) "
            "INSERT INTO sessionsadd (idsessions, idcomputers, start, stop, money, moment, "
            "operator, closed) SELECT g.id, g.idcomputers, g.start, g.stop, m.money, "
            "g.start + m.later, g.operator, 1 FROM g, (VALUES (20, interval '0'), "
            "(10, interval '1 hour')) m (money, later)"_s,
            ids.mid(0, 2));
        // The usage was charged while the guest sat there.
        db.admin(
            u"INSERT INTO sessionsusage (idsessions, traffic, printed, recorded) SELECT id, "
            "traffic, printed, stop FROM sessions WHERE traffic > 0"_s);
        // The customer's session names the account ($3) in idclients, which keeps its 40 out of
        // the desk's cash, because the database sum in the first test counts only sessions whose
        // idclients is null.
        db.admin(
            u"WITH op AS (SELECT id FROM users WHERE name = 't_staff'), "
            "s AS (INSERT INTO sessions (idcomputers, idtarifs, idclients, start, stop, "
            "payed, cost, operator, stopped) SELECT $1::integer, $2::integer, $3::integer, "
            "localtimestamp(0) - interval '2 hours', localtimestamp(0) - interval '90 "
            "minutes', 40, 12, op.id, 1 FROM op RETURNING id, idcomputers, start, stop, "
            "operator) "
            "INSERT INTO sessionsadd (idsessions, idcomputers, start, stop, money, moment, "
            "operator, closed) SELECT id, idcomputers, start, stop, 40, start, operator, 1 "
            "FROM s"_s,
            ids);
        // Three teas at 2.5 make the 7.5 of goods.
        db.admin(
            u"WITH op AS (SELECT id FROM users WHERE name = 't_staff'), "
            "item AS (INSERT INTO servicesbase (name, price) VALUES ('Tea', 2.5) RETURNING "
            "id) "
            "INSERT INTO servicessold (idservicesbase, name, price, count, summa, moment, "
            "operator) SELECT item.id, 'Tea', 2.5, 3, 7.5, localtimestamp(0) - interval '1 "
            "hour', op.id FROM item, op"_s);
        // Booked by t_boss and left with a balance of 0, yet both rows count in the staff desk's
        // figures; the account's opening 100 is a correction and counts in neither.
        db.admin(
            u"INSERT INTO accountsmoney (idaccounts, summa, kind, balance, moment, operator) "
            "SELECT $1::integer, s.summa, s.kind, 0, localtimestamp(0) - interval '30 "
            "minutes', u.id FROM users u, (VALUES (50, 'pay'), (-20, 'return')) s (summa, "
            "kind) WHERE u.name = 't_boss'"_s,
            ids.mid(2));
    }
};

// Each desk is its own running server, logged on to the same database as one test login, so two
// desks can act on one shift side by side.
struct Desk : TestServer {
    Desk(const TestDatabase& db, const QString& user) : TestServer(Time::Running) {
        logOn(db, user);
    }
    ShiftReportModel model() { return ShiftReportModel(core(), club()); }
};

}  // namespace

class TestShiftReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The expected texts are built with Translate, so the test language must be loaded before any
    // test runs.
    void initTestCase() { QVERIFY(loadTestLanguage()); }
    void init() { ZK_REQUIRE_DATABASE(); }
    void dayAddsUpToTheCent();
    void shiftIsClosedOnce();
    void everyShiftCloses();
    void windowClosesWithACleanedComment();
    void watchingLoginOnlyLooks();
};

void TestShiftReport::dayAddsUpToTheCent() {
    Day day;
    Desk staff(day.db, u"t_staff"_s);
    ShiftReportModel report = staff.model();
    const ShiftFigures f = report.figures();
    QCOMPARE(f.trafficMoney, 7.0);  // 3.5 million bytes at 2 per million
    QCOMPARE(f.printedMoney, 3.0);
    QCOMPARE(f.timeMoney, 15.0);  // 25 kept of the guest's 30, less traffic and pages
    QCOMPARE(f.serviceMoney, 7.5);
    QCOMPARE(f.accountsPaid, 50.0);
    QCOMPARE(f.accountsReturned, 20.0);
    // Worked out: 15 + 7 + 3 + 7.5 + 50 − 20 = 62.5.
    QCOMPARE(f.total(), 62.5);
    // The cash the database itself holds as taken at the desk today.
    const double cash =
        day.db
            .admin(
                u"SELECT (SELECT sum(p.money) FROM sessionsadd p JOIN sessions s ON s.id = "
                "p.idsessions WHERE s.idclients IS NULL) + (SELECT sum(cost - payed) FROM "
                "sessions WHERE idclients IS NULL) + (SELECT sum(summa) FROM servicessold) + "
                "(SELECT sum(summa) FROM accountsmoney WHERE kind IN ('pay', 'return'))"_s)
            .toDouble();
    // The database's own sum reaches the same 62.5 by another route: 20 + 10 paid by the guest, −5
    // given back (cost less paid), 7.5 of goods, and 50 − 20 on the account.
    QCOMPARE(f.total(), cash);

    const QStringList lines = report.statement(f);
    QCOMPARE(lines.first(), u">"_s + Translate("lblIntervalShift"));
    QCOMPARE(lines.at(3), Translate("subOperator") + u": t_staff"_s);
    QVERIFY(lines.contains(Translate("lblTrafficNal") + u" = 7.00"_s));
    QVERIFY(lines.contains(Translate("lblItogoNal") + u" = 62.50"_s));
    QCOMPARE(lines.last(), Translate("lblRestMoney") + u" = 0.00"_s);

    Desk boss(day.db, u"t_boss"_s);
    // The same figures read at the boss's desk show dashes for the operator, so the statement
    // takes its operator line from the logged-on desk and not from the figures.
    QCOMPARE(boss.model().statement(f).at(3), Translate("subOperator") + u": -----"_s);
}

void TestShiftReport::shiftIsClosedOnce() {
    Day day;
    Desk first(day.db, u"t_staff"_s);
    Desk second(day.db, u"t_tech"_s);
    ShiftReportModel atFirst = first.model();
    ShiftReportModel atSecond = second.model();
    const ShiftFigures readByBoth = atFirst.figures();
    // Both desks see one open shift starting at the same moment; the second desk's close below is
    // made with this now stale start.
    QCOMPARE(atSecond.figures().start, readByBoth.start);

    // The close returns the shift's cash; the comment's apostrophe and line break come back as '*'
    // in the shifts table.
    QCOMPARE(atFirst.close(readByBoth.start, u"it's done\nbye"_s), 62.5);
    QVERIFY(first.events.contains(Translate("CompleteShiftOk") + u" 62.50"_s));
    // The other desk read the same shift: its close is refused and records nothing.
    QCOMPARE(failureOf([&] { atSecond.close(readByBoth.start, QString()); }),
             DbError::Kind::WrongState);
    // A single row: the refused close added no shift and, as the next check shows, no journal
    // entry.
    QCOMPARE(day.db.admin(u"SELECT string_agg(summa || ' ' || comment, ',') FROM shifts"_s),
             u"62.5000 it*s done*bye"_s);
    QCOMPARE(day.db.admin(u"SELECT count(*) FROM journalop WHERE action = 'shift'"_s), u"1"_s);

    // The next shift starts empty.
    const ShiftFigures next = atSecond.figures();
    QCOMPARE(next.total(), 0.0);
    // The new shift starts after the old one, so none of the day's money falls into it.
    QVERIFY(next.start > readByBoth.start);
}

void TestShiftReport::everyShiftCloses() {
    Day day;
    // Half a cent in the till: the close gives the database's own figure in whole cents.
    day.db.admin(u"UPDATE servicessold SET summa = 7.505"_s);
    Desk staff(day.db, u"t_staff"_s);
    ShiftReportModel report = staff.model();
    const ShiftFigures f = report.figures();
    QCOMPARE(f.cashCents, 6251);
    QCOMPARE(report.close(f.start, QString()), 62.51);
    QCOMPARE(day.db.admin(u"SELECT summa FROM shifts"_s), u"62.5050"_s);

    // Pages charged after a close to a session paid before it belong to the new shift, which
    // took no money for them: its time money does not go below zero.
    Day closed;
    // A shift closed ten minutes ago, after the guest's session had stopped an hour ago.
    closed.db.admin(
        u"INSERT INTO shifts (moment, summa, operator) SELECT localtimestamp(0) - interval '10 "
        "minutes', 62.5, id FROM users WHERE name = 't_staff'"_s);
    // Four more pages on the guest's session, recorded one minute ago, fall in the new shift; at
    // 1.5 each they would subtract 6 from time money against no money taken.
    closed.db.admin(
        u"INSERT INTO sessionsusage (idsessions, printed, recorded) SELECT id, 4, "
        "localtimestamp(0) - interval '1 minute' FROM sessions WHERE idclients IS NULL"_s);
    Desk next(closed.db, u"t_staff"_s);
    const ShiftFigures after = next.model().figures();
    // Time money stays at 0 rather than going to −6, and those pages count as no cash either.
    QCOMPARE(after.timeMoney, 0.0);
    QCOMPARE(after.printedMoney, 0.0);
    QCOMPARE(after.total(), 0.0);
}

void TestShiftReport::windowClosesWithACleanedComment() {
    Day day;
    Desk staff(day.db, u"t_staff"_s);
    // The window is built over the staff desk's core and club; its widgets are found by object
    // name, so renaming one in the form breaks these lookups.
    TformCurrentReport window(staff.core(), staff.club());
    window.show();
    auto* confirm = window.findChild<QCheckBox*>(u"cbCloseShiftTerms"_s);
    auto* close = window.findChild<QPushButton*>(u"butCloseShift"_s);
    auto* comment = window.findChild<QPlainTextEdit*>(u"memoComment"_s);
    QVERIFY(window.findChild<QPlainTextEdit*>(u"memoResult"_s)
                ->toPlainText()
                .contains(Translate("lblItogoNal") + u" = 62.50"_s));
    // Closing starts locked: only the terms box can be used, and ticking it unlocks the close
    // button.
    QVERIFY(confirm->isEnabled());
    QVERIFY(!close->isEnabled());
    QVERIFY(!comment->isEnabled());
    confirm->click();
    QVERIFY(close->isEnabled());
    // The stored comment shows Ё and both double quotes turned into '*', while the other Cyrillic
    // letters stay as they were.
    comment->insertPlainText(u"Ёж \"ok\" Ира"_s);
    close->click();
    QCOMPARE(window.result(), int(QDialog::Accepted));
    QCOMPARE(day.db.admin(u"SELECT comment FROM shifts"_s), u"*ж *ok* Ира"_s);
}

void TestShiftReport::watchingLoginOnlyLooks() {
    Day day;
    Desk boss(day.db, u"t_boss"_s);  // holds fnRemoteControl
    // A login that only watches may not close: the model says so, the window keeps the terms box
    // off, and the database itself refuses a close made straight through the model with
    // PermissionDenied.
    QVERIFY(!boss.model().mayClose());
    TformCurrentReport window(boss.core(), boss.club());
    window.show();
    QVERIFY(!window.findChild<QCheckBox*>(u"cbCloseShiftTerms"_s)->isEnabled());
    QCOMPARE(failureOf([&] { boss.model().close(boss.model().figures().start, QString()); }),
             DbError::Kind::PermissionDenied);
}

QTEST_MAIN(TestShiftReport)
#include "tst_shiftreport.moc"
