/*
 * Checks that the club's books agree with themselves and gathers summary figures, mostly through
 * SQL on a superuser connection, plus one report on a cashier connection. run() fixes one
 * timestamp, then runs the checks and figures in a set order; each appends a LedgerLine that is
 * either a check with a holds flag or a figure. Most checks are queries that list the offending
 * rows, handed to noRows(), which treats any row as a failure and shows up to five. upto_ is taken
 * anew on each run, while settledAt_ is filled only while it is empty.
 */
#include "bench/LedgerCheck.h"

#include "db/DbConnection.h"

namespace zk::clubday {

namespace {

constexpr int kShownRows = 5;

}  // namespace

QVector<LedgerLine> LedgerCheck::run() {
    // Lines from an earlier run are dropped, so the result holds this run only.
    lines_.clear();
    // One moment for every figure: what a close now would end.
    upto_ = scalar(QStringLiteral("SELECT localtimestamp(0)::text"));
    // Only while settledAt_ is empty does it take this run's moment; once set, later runs keep it
    // for the session-end check.
    if (settledAt_.isEmpty()) {
        settledAt_ = upto_;
    }
    accountsAgreeWithMovements();
    closesAgreeWithCash();
    sessionsAgreeWithParts();
    printJobsChargedOnce();
    figures();
    return lines_;
}

QString LedgerCheck::scalar(const QString& sql, const QVector<QByteArray>& values) {
    const DbRows rows = superuser_.query(sql, values);
    // The first column of the first row, as text; no rows give an empty string.
    return rows.isEmpty() ? QString() : rows.text(0, rows.columns().first());
}

void LedgerCheck::check(const QString& name, bool holds, const QString& value) {
    // A check line: the third field marks it as a check, the fourth says whether it holds.
    lines_.append({name, value, true, holds});
}

void LedgerCheck::figure(const QString& name, const QString& value) {
    // A figure is not a check, so it is marked as holding.
    lines_.append({name, value, false, true});
}

void LedgerCheck::noRows(const QString& name, const QString& sql,
                         const QVector<QByteArray>& values) {
    const DbRows rows = superuser_.query(sql, values);
    QStringList shown;
    for (int r = 0; r < rows.rowCount() && r < kShownRows; ++r) {
        QStringList cells;
        for (const QString& column : rows.columns()) {
            cells << column + u'=' + rows.text(r, column);
        }
        shown << cells.join(u' ');
    }
    // Seven offending rows, for example, give "7 wrong: " followed by the first five, each as
    // column=value pairs joined by spaces.
    const QString value = rows.isEmpty() ? QStringLiteral("ok")
                                         : QStringLiteral("%1 wrong: ").arg(rows.rowCount()) +
                                               shown.join(QStringLiteral("; "));
    check(name, rows.isEmpty(), value);
}

void LedgerCheck::accountsAgreeWithMovements() {
    // The left join means an account with no movements must have a balance of 0. In the second
    // query, accounts with no movements drop out of the lateral join, and the last movement is the
    // one with the highest id.
    noRows(
        QStringLiteral("balance = sum of movements"),
        QStringLiteral("SELECT a.id, a.balance, coalesce(sum(m.summa), 0) AS movements "
                       "FROM accounts a LEFT JOIN accountsmoney m ON m.idaccounts = a.id "
                       "GROUP BY a.id, a.balance HAVING a.balance <> coalesce(sum(m.summa), 0)"));
    // Each movement states the balance it left; the last one must be the balance.
    noRows(QStringLiteral("last movement's balance = balance"),
           QStringLiteral("SELECT a.id, a.balance, m.balance AS last "
                          "FROM accounts a JOIN LATERAL (SELECT balance FROM accountsmoney x "
                          "WHERE x.idaccounts = a.id ORDER BY x.id DESC LIMIT 1) m ON true "
                          "WHERE m.balance <> a.balance"));
}

void LedgerCheck::closesAgreeWithCash() {
    const QByteArray upto = upto_.toUtf8();
    // The closes after the first account for everything after the first; so does the open
    // shift's figure for the rest. Before the first close lies the money of the first shift.
    const QString dayStart =
        scalar(QStringLiteral("SELECT coalesce(min(moment), '-infinity')::text FROM shifts"));
    // The first shift by moment, then id, is left out. Sums are rounded to whole cents as bigint,
    // so the comparison below is exact.
    const qint64 closedCents =
        scalar(QStringLiteral("SELECT coalesce(round(sum(summa) * 100), 0)::bigint FROM shifts "
                              "WHERE id <> (SELECT id FROM shifts ORDER BY moment, id LIMIT 1)"))
            .toLongLong();
    // The open shift's figure comes from the cashier's connection, up to the same moment as
    // everything else.
    const DbRows open = cashier_.query(
        QStringLiteral("SELECT cents FROM \"ReportCurrent\"($1::timestamp)"), {upto});
    const qint64 openCents = open.integer(0, QStringLiteral("cents"));
    // Money from the first shift's moment up to now, leaving out the 'accounttime' kind.
    const qint64 dayCents =
        scalar(QStringLiteral("SELECT coalesce(round(sum(summa) * 100), 0)::bigint "
                              "FROM zk_report_cash($1::timestamp, $2::timestamp) "
                              "WHERE kind <> 'accounttime'"),
               {dayStart.toUtf8(), upto})
            .toLongLong();
    // 12345 cents shows as 123.45.
    const auto money = [](qint64 cents) { return QString::number(double(cents) / 100.0, 'f', 2); };
    check(QStringLiteral("closes + open shift = day's cash"), closedCents + openCents == dayCents,
          QStringLiteral("%1 + %2 against %3")
              .arg(money(closedCents), money(openCents), money(dayCents)));
}

void LedgerCheck::sessionsAgreeWithParts() {
    // Compared with settledAt_ and not with now, so a session whose stop falls after that moment
    // is not counted.
    noRows(QStringLiteral("no session runs past its end"),
           QStringLiteral("SELECT id, idcomputers, stop FROM sessions "
                          "WHERE stopped = 0 AND stop < $1::timestamp"),
           {settledAt_.toUtf8()});
    // A running session (stopped = 0) needs exactly one open part, and a stopped one (1) needs
    // none.
    noRows(QStringLiteral("one current part while running, none after"),
           QStringLiteral("SELECT s.id, s.stopped, count(p.id) AS current FROM sessions s "
                          "LEFT JOIN sessionsadd p ON p.idsessions = s.id AND p.closed = 0 "
                          "GROUP BY s.id, s.stopped HAVING count(p.id) <> 1 - s.stopped"));
    noRows(QStringLiteral("payed = sum of its parts' money"),
           QStringLiteral("SELECT s.id, s.payed, coalesce(sum(p.money), 0) AS parts "
                          "FROM sessions s LEFT JOIN sessionsadd p ON p.idsessions = s.id "
                          "GROUP BY s.id, s.payed HAVING s.payed <> coalesce(sum(p.money), 0)"));
}

void LedgerCheck::printJobsChargedOnce() {
    // A print job may appear in at most one usage row.
    noRows(QStringLiteral("no print job charged twice"),
           QStringLiteral("SELECT printjob, count(*) FROM sessionsusage WHERE printjob IS NOT NULL "
                          "GROUP BY printjob HAVING count(*) > 1"));
    noRows(
        QStringLiteral("printed = what sessionsusage charged"),
        QStringLiteral("SELECT s.id, s.printed, coalesce(sum(u.printed), 0) AS charged "
                       "FROM sessions s LEFT JOIN sessionsusage u ON u.idsessions = s.id "
                       "GROUP BY s.id, s.printed HAVING s.printed <> coalesce(sum(u.printed), 0)"));
}

void LedgerCheck::figures() {
    // "40 (12)", for example, means 40 sessions in all, 12 of them still running.
    figure(QStringLiteral("sessions (running)"),
           scalar(QStringLiteral("SELECT count(*) || ' (' || count(*) FILTER (WHERE stopped = 0) "
                                 "|| ')' FROM sessions")));
    // The first matching case wins, so a session with idtarifs = 0 counts as repair even when it
    // has a client.
    figure(QStringLiteral("sessions by kind"),
           scalar(QStringLiteral(
               "SELECT string_agg(k || '=' || n, ' ' ORDER BY k) FROM (SELECT CASE "
               "WHEN idtarifs = 0 THEN 'repair' WHEN idclients IS NOT NULL THEN 'account' "
               "WHEN whole <> 0 THEN 'packet' WHEN postpay = 1 THEN 'postpaid' ELSE 'guest' END "
               "AS k, count(*) AS n FROM sessions GROUP BY 1) x")));
    figure(QStringLiteral("stopped by the database"),
           scalar(QStringLiteral("SELECT count(*) FROM sessions WHERE autostop = 1")));
    // The first shift row is not counted as a close.
    figure(QStringLiteral("shift closes"),
           scalar(QStringLiteral("SELECT count(*) - 1 FROM shifts")));
    // Taken from the beginning of time and without 'accounttime', whereas cash by kind below
    // includes every kind.
    figure(QStringLiteral("cash of the day"),
           scalar(QStringLiteral("SELECT coalesce(sum(summa), 0)::numeric(18,2)::text FROM "
                                 "zk_report_cash('-infinity', $1::timestamp) "
                                 "WHERE kind <> 'accounttime'"),
                  {upto_.toUtf8()}));
    figure(QStringLiteral("cash by kind"),
           scalar(QStringLiteral(
                      "SELECT string_agg(kind || '=' || s::numeric(18,2), ' ' ORDER BY kind) FROM "
                      "(SELECT kind, sum(summa) AS s FROM zk_report_cash('-infinity', "
                      "$1::timestamp) GROUP BY kind) x"),
                  {upto_.toUtf8()}));
    figure(QStringLiteral("account balances"),
           scalar(QStringLiteral("SELECT sum(balance)::numeric(18,2)::text FROM accounts")));
    figure(
        QStringLiteral("account movements by kind"),
        scalar(QStringLiteral("SELECT string_agg(kind || '=' || n, ' ' ORDER BY kind) FROM "
                              "(SELECT kind, count(*) AS n FROM accountsmoney GROUP BY kind) x")));
    // Print log rows set against usage rows that carry a print job.
    figure(
        QStringLiteral("print jobs logged / charged"),
        scalar(QStringLiteral("SELECT (SELECT count(*) FROM printlog) || ' / ' || "
                              "(SELECT count(*) FROM sessionsusage WHERE printjob IS NOT NULL)")));
    figure(
        QStringLiteral("journal rows by kind"),
        scalar(QStringLiteral("SELECT string_agg(kind || '=' || n, ' ' ORDER BY kind) FROM "
                              "(SELECT kind, count(*) AS n FROM ledgerjournal GROUP BY kind) x")));
}

}  // namespace zk::clubday
