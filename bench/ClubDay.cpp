/*
 * Plays one compressed club day from start to finish and turns its outcome into an exit code.
 * run() builds a throw-away cluster, gives it three logins with fresh random passwords, seeds the
 * club, and starts the simulated computers and the desk as a child process. It then turns the
 * event loop in 100 ms steps, killing the desk and restarting the database at planned moments
 * while customers and print jobs act at random. Afterwards it stops the desk and starts it once
 * more without a script, so that overdue sessions get stopped. Finally it runs the ledger check
 * and prints one table, whose invariant lines decide the result.
 */
#include "bench/ClubDay.h"

#include "bench/ClubSeed.h"
#include "bench/Customers.h"
#include "bench/DeskProcess.h"
#include "bench/LedgerCheck.h"
#include "bench/PrintJobs.h"
#include "bench/ThrowawayCluster.h"
#include "options/ZkRegistry.h"
#include "zkclientsim/ClientSimulator.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace zk::clubday {

namespace {

// The grain of every wait and of the play loop; a kill, restart or resume falls due at most one
// step late.
constexpr int kStepMs = 100;
// How long a desk start may take to print its "ready" line, both before play and at the end.
constexpr int kReadyWaitMs = 60000;

// One stdout stream for the whole run, so messages and the table share one buffer; Qt::endl
// flushes each line.
QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

void say(const QString& text) {
    out() << "clubday: " << text << Qt::endl;
}

// Lets the event loop run (sockets, the child's output) for a while.
void pump(int ms) {
    // A nested event loop that quits on a single-shot timer, so socket and QProcess signals are
    // delivered while run() stays on the stack.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Pumps until the condition holds; false when the deadline passed first.
bool waitFor(const std::function<bool()>& condition, int deadlineMs) {
    // The condition is tested before any pumping, so one that already holds returns at once; the
    // deadline is only checked between steps and can be overshot by about one step plus the
    // condition's own time.
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > deadlineMs) {
            return false;
        }
        pump(kStepMs);
    }
    return true;
}

// Twenty characters, each drawn by the system generator from the table; sizeof counts the
// terminating NUL, hence the minus one so the NUL is never picked.
QString secretPassword() {
    static const char kLetters[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString password;
    for (int i = 0; i < 20; ++i) {
        password +=
            QLatin1Char(kLetters[QRandomGenerator::system()->bounded(int(sizeof kLetters) - 1)]);
    }
    return password;
}

// Pairs come in QMap key order, e.g. {"logon":3,"stop":1} gives "logon=3 stop=1"; an empty map
// gives "none".
QString countsText(const QMap<QString, int>& counts) {
    QStringList parts;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        parts << it.key() + u'=' + QString::number(it.value());
    }
    return parts.isEmpty() ? QStringLiteral("none") : parts.join(u' ');
}

// Names are padded to the longest one; every mark is six characters wide so the names line up, and
// lines that are not invariants get blanks.
void printTable(const QVector<LedgerLine>& lines) {
    int width = 0;
    for (const LedgerLine& line : lines) {
        width = std::max(width, int(line.name.size()));
    }
    out() << Qt::endl << "=== club day ===" << Qt::endl;
    for (const LedgerLine& line : lines) {
        const QString mark = !line.invariant ? QStringLiteral("      ")
                             : line.holds    ? QStringLiteral("[ok]  ")
                                             : QStringLiteral("[FAIL]");
        out() << mark << ' ' << line.name.leftJustified(width) << "  " << line.value << Qt::endl;
    }
}

}  // namespace

int ClubDay::run() {
    QElapsedTimer wholeDay;
    wholeDay.start();
    // Kill moments and the per-step choices follow from the plan's seed; customers and print jobs
    // get seed+1 and seed+2, so their streams differ from this one.
    QRandomGenerator random(plan_.seed);
    ThrowawayCluster cluster(plan_.repoRoot, plan_.stageDir);
    say(QStringLiteral("starting a cluster in ") + cluster.folder());
    cluster.start();

    const QString bossPassword = secretPassword();
    const QString deskPassword = secretPassword();
    const QString feedPassword = secretPassword();
    cluster.createLogin(QStringLiteral("cd_boss"), QStringLiteral("Bosses"), bossPassword);
    cluster.createLogin(QStringLiteral("cd_desk"), QStringLiteral("Operators"), deskPassword);
    cluster.createPrintFeeder(QStringLiteral("cd_feed"), feedPassword);

    ClubSeed seed;
    seed.computers = plan_.computers;
    seed.accounts = plan_.accounts;
    // With the default 180 s of play, 180/120 = 1, so the packet lasts the minimum of 2 minutes;
    // 600 s would give 5.
    seed.packetMinutes = std::max(2, plan_.playSeconds / 120);
    QVector<CustomerAccount> accounts;
    {
        DbConnection boss;
        cluster.openAs(boss, QStringLiteral("cd_boss"), bossPassword);
        // Account passwords and opening balances also follow from the plan's seed; the returned
        // accounts are the ones customers log on with.
        accounts = seed.write(boss, plan_.seed);
        DbConnection cashier;
        cluster.openAs(cashier, QStringLiteral("cd_desk"), deskPassword);
        // The day opens with a close, so that the day's money is all that came after it.
        cashier.query(
            QStringLiteral("SELECT \"ReportCurrentInsert\"(localtimestamp(0), 0, 'day opens')"));
    }
    say(QStringLiteral("seeded %1 computers and %2 accounts")
            .arg(plan_.computers)
            .arg(accounts.size()));

    // One settings file is used both for pairing the simulated computers and as the desk's
    // --settings, so the two agree on ports.
    const QString settingsFile = cluster.folder() + QStringLiteral("/desk.conf");
    SimulatorSettings simulated;
    {
        ZkRegistry registry(settingsFile);
        simulated = pairWithFreePorts(registry, plan_.computers);
    }
    ClientSimulator simulator(simulated);
    QString simulatorError;
    // Fails before any desk is started; the cluster object is destroyed on return.
    if (!simulator.start(&simulatorError)) {
        say(QStringLiteral("the simulated computers did not start: ") + simulatorError);
        return 1;
    }
    Customers customers(simulator, accounts, plan_.seed + 1);
    PrintJobs printJobs(cluster, QStringLiteral("cd_feed"), feedPassword, plan_.computers,
                        plan_.seed + 2);

    DeskProcess::Launch launch;
    launch.program = plan_.stageDir + QStringLiteral("/ZKServer");
    launch.workingDir = plan_.stageDir;
    launch.login = QStringLiteral("cd_desk");
    launch.password = deskPassword;
    launch.server = cluster.server();
    launch.database = ThrowawayCluster::databaseName();
    launch.settingsFile = settingsFile;
    launch.seed = plan_.seed;
    launch.shiftCloseSeconds = plan_.shiftCloseSeconds;
    DeskProcess desk(launch);
    desk.start(true);
    // Up to a minute for the desk's "ready" line; on failure, the lines it wrote to stderr are
    // shown.
    if (!waitFor([&] { return desk.ready(); }, kReadyWaitMs)) {
        say(QStringLiteral("the desk never logged on: ") +
            desk.errors().join(QStringLiteral(" | ")));
        return 1;
    }

    // The moments of the day's mishaps, in milliseconds of play.
    const qint64 playMs = qint64(plan_.playSeconds) * 1000;
    QVector<qint64> killAt;
    for (int i = 0; i < plan_.kills; ++i) {
        // Each moment is uniform over 10% to 85% of play, e.g. between 18 000 and 153 000 ms for
        // 180 s; sorting lets the loop look only at the first.
        killAt << qint64(playMs * (0.1 + 0.75 * random.generateDouble()));
    }
    std::sort(killAt.begin(), killAt.end());
    // Halfway through, e.g. at 90 000 ms for 180 s; -1 means none planned, or already done.
    qint64 restartDatabaseAt = plan_.restartDatabase ? playMs / 2 : -1;
    int kills = 0;
    int databaseRestarts = 0;
    qint64 resumeAt = -1;
    QElapsedTimer play;
    play.start();
    say(QStringLiteral("playing for %1 s").arg(plan_.playSeconds));
    while (play.elapsed() < playMs) {
        pump(kStepMs);
        const qint64 now = play.elapsed();
        // A due kill waits while the desk is down. Moments still queued when play ends are never
        // taken, which the "every mishap happened" line reports.
        if (!killAt.isEmpty() && now >= killAt.first() && desk.running()) {
            killAt.removeFirst();
            desk.kill();
            ++kills;
            // The desk stays down for 500 to 3999 ms, since the upper bound is exclusive.
            resumeAt = now + random.bounded(500, 4000);
            say(QStringLiteral("killed the desk (%1)").arg(kills));
        }
        // One-shot: clearing the moment first keeps the restart from repeating; the play clock
        // keeps running during cluster.restart().
        if (restartDatabaseAt >= 0 && now >= restartDatabaseAt) {
            restartDatabaseAt = -1;
            say(QStringLiteral("restarting PostgreSQL"));
            cluster.restart();
            ++databaseRestarts;
        }
        if (!desk.running()) {
            if (resumeAt < 0) {
                // It ended by itself (a lost connection, a failed logon): back after a breath.
                resumeAt = now + 1000;
            } else if (now >= resumeAt) {
                resumeAt = -1;
                desk.start(true);
            }
        }
        // Per 100 ms step, a customer acts with odds of 1/3 and a print job is fed with odds of
        // 1/7: about 3.3 and 1.4 per second.
        if (random.bounded(3) == 0) {
            customers.step();
        }
        if (random.bounded(7) == 0) {
            printJobs.feedOne();
        }
    }

    // The end of the day: the operator goes home, a desk without one stays until nothing overdue
    // runs any more.
    say(QStringLiteral("closing the day"));
    // The desk gets SIGTERM and 15 s to end, and is killed if it has not.
    if (!desk.terminate(15000)) {
        desk.kill();
    }
    // Without --play there is no scripted operator: the desk logs on and does only what it does by
    // itself.
    desk.start(false);
    DbConnection superuser;
    cluster.openAsSuperuser(superuser);
    // Sessions keep ending while the check runs; what counts is that nothing was overdue at one
    // moment the database names.
    QString settledAt;
    // The second wait runs only once the desk is ready; if the desk never gets ready, settledAt
    // stays empty.
    const bool settled =
        waitFor([&] { return desk.ready(); }, kReadyWaitMs) &&
        waitFor(
            [&] {
                // The count and the moment come from one statement, so both refer to the same
                // instant; settledAt keeps the last reading, even if the wait timed out.
                const DbRows overdue = superuser.query(QStringLiteral(
                    "SELECT (SELECT count(*) FROM sessions WHERE stopped = 0 AND stop < "
                    "localtimestamp(0)) AS n, localtimestamp(0)::text AS at"));
                settledAt = overdue.text(0, QStringLiteral("at"));
                return overdue.integer(0, QStringLiteral("n")) == 0;
            },
            plan_.settleSeconds * 1000);
    // Returns true at once if the desk has already ended.
    const bool endedCleanly = desk.terminate(15000);

    DbConnection cashier;
    cluster.openAs(cashier, QStringLiteral("cd_desk"), deskPassword);
    // The check reads with the superuser and the cashier, up to the moment at which nothing was
    // overdue.
    LedgerCheck check(superuser, cashier, settledAt);
    QVector<LedgerLine> lines;
    lines.append({QStringLiteral("computers / accounts"),
                  QStringLiteral("%1 / %2").arg(plan_.computers).arg(accounts.size())});
    lines.append({QStringLiteral("desk operations"), countsText(desk.done())});
    lines.append({QStringLiteral("refused by SQLSTATE"), countsText(desk.refused())});
    lines.append({QStringLiteral("customer actions"), countsText(customers.actions())});
    lines.append({QStringLiteral("print jobs fed (lost)"),
                  QStringLiteral("%1 (%2)").arg(printJobs.fed()).arg(printJobs.lost())});
    lines.append({QStringLiteral("desk starts / kills"),
                  QStringLiteral("%1 / %2").arg(desk.starts()).arg(kills)});
    lines.append({QStringLiteral("desk ended by itself / logons refused"),
                  QStringLiteral("%1 / %2").arg(desk.endedByServer()).arg(desk.logonFailures())});
    lines.append({QStringLiteral("PostgreSQL restarts"), QString::number(databaseRestarts)});
    lines.append(
        {QStringLiteral("operator summaries"), desk.summaries().join(QStringLiteral(" | "))});
    // The two trailing fields mark the line as an invariant and tell whether it held; only such
    // lines get [ok] or [FAIL].
    lines.append({QStringLiteral("every mishap happened"),
                  QStringLiteral("%1 of %2 kills").arg(kills).arg(plan_.kills), true,
                  kills == plan_.kills});
    lines.append({QStringLiteral("overdue sessions stopped at the end"),
                  settled ? QStringLiteral("yes") : QStringLiteral("no"), true, settled});
    lines.append({QStringLiteral("desk ended on SIGTERM"),
                  endedCleanly ? QStringLiteral("yes") : QStringLiteral("no"), true, endedCleanly});
    lines += check.run();
    lines.append({QStringLiteral("duration"),
                  QStringLiteral("%1 s").arg(double(wholeDay.elapsed()) / 1000.0, 0, 'f', 1)});
    printTable(lines);
    // The exit code is 0 only when every line in the table, including those from the ledger check,
    // has holds set.
    const bool allHold = std::all_of(lines.cbegin(), lines.cend(),
                                     [](const LedgerLine& line) { return line.holds; });
    out() << (allHold ? "every invariant holds" : "AN INVARIANT FAILED") << Qt::endl;
    return allHold ? 0 : 1;
}

}  // namespace zk::clubday
