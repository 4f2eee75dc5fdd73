/*
 * Benchmarks the period report against psql's \copy of the same report functions over one month of
 * generated club data. fillMonth loads the database. runReportBench then logs the gateway on and
 * loads the language file for the style sheet. It times the copy once, then makes a week's report
 * and the month's through ReportJob while sampling resident memory. Finally it times the copy
 * again and prints speeds, sizes and memory. The faster of the two copy runs is the baseline for
 * the ratio.
 */
#include "bench/ReportBench.h"

#include "bench/Scale.h"
#include "datetime/clock.h"
#include "gateway/Gateway.h"
#include "lang/ZKlangutils.h"
#include "reports/ReportJob.h"
#include "support/TestDatabase.h"
#include "support/TestLanguage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace zk::bench {
namespace {

// Row counts come from scaled; fillMonth and the printed summary both call these, so the figures
// they print match what was inserted.
int sessions() {
    return scaled(100000, 100);
}
int sales() {
    return scaled(20000, 20);
}
int logRows() {
    return scaled(50000, 50);
}

// A month of a fifty-computer club in January 2031, spread evenly.
void fillMonth(const test::TestDatabase& db) {
    // Sessions start every 25 seconds from the first of January, each one hour long, on computers
    // cycling through the fifty inserted; 100000 of them span about 29 days (100000*25 s). Every
    // session gets a closed sessionsadd row. Sales alternate between the two services every two
    // minutes, and log rows come every 50 seconds. ANALYZE then refreshes planner statistics
    // before anything is timed.
    db.adminScript(QStringLiteral(R"sql(
        INSERT INTO computers (id, number, ipaddress)
        SELECT 1000 + n, n, '10.1.0.' || n FROM generate_series(1, 50) n;
        INSERT INTO tarifs (id, name) VALUES (1000, 'Day');
        INSERT INTO servicesbase (id, name, price) VALUES (1000, 'Tea <&> "hot"', 1.5), (1001, 'Water', 1);
        INSERT INTO sessions (id, idcomputers, idtarifs, start, stop, payed, cost, operator, stopped, stopoperator)
        SELECT 100000 + i, 1001 + i % 50, 1000, s, s + interval '1 hour', 10, 9, u.id, 1, u.id
          FROM generate_series(1, %1) i
          CROSS JOIN LATERAL (SELECT timestamp '2031-01-01' + i * interval '25 seconds' AS s) t,
               users u WHERE u.name = 't_staff';
        INSERT INTO sessionsadd (idsessions, idcomputers, start, stop, money, moment, operator, closed)
        SELECT id, idcomputers, start, stop, payed, start, operator, 1 FROM sessions WHERE id > 100000;
        INSERT INTO servicessold (idservicesbase, name, price, count, summa, moment, operator)
        SELECT 1000 + i % 2, CASE WHEN i % 2 = 0 THEN 'Tea <&> "hot"' ELSE 'Water' END, 1.5, 1, 1.5,
               timestamp '2031-01-01' + i * interval '2 minutes', u.id
          FROM generate_series(1, %2) i, users u WHERE u.name = 't_staff';
        INSERT INTO logs (moment, prioritet, message, idusers)
        SELECT timestamp '2031-01-01' + i * interval '50 seconds', i % 2,
               'Session started on computer ' || i % 50 || ' <ok> & "fine"', u.id
          FROM generate_series(1, %3) i, users u WHERE u.name = 't_staff';
        ANALYZE;
    )sql")
                       .arg(sessions())
                       .arg(sales())
                       .arg(logRows())
                       .toUtf8());
}

long residentKilobytes() {
    // Reads the second field of /proc/self/statm, the resident page count, and turns pages into
    // kilobytes: for example, 2500 pages at 4096 bytes give 10000 KB. An unreadable file or a
    // short line gives 0.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

long peakKilobytes() {
    rusage usage{};
    // On Linux, ru_maxrss is the process's peak resident size in kilobytes; it never falls, so a
    // later reading includes every earlier report.
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The same queries through psql's \copy into files, as the login the report runs as.
double copySeconds(const test::TestDatabase& db, const QString& folder) {
    static const char* const queries[] = {
        "\"spzk_repGeneral\"('2031-01-01', '2031-02-01', ' ')",
        "\"spzk_repJournal\"('2031-01-01', '2031-02-01', ' ')",
        "\"spzk_repCharts\"('2031-01-01', '2031-02-01', ' ')",
        "\"spzk_repLogs\"()",
        "\"spzk_repDetails\"('2031-01-01', '2031-02-01', ' ')",
        "\"spzk_repJournalOp\"('2031-01-01', '2031-02-01', ' ')",
        "\"spzk_repRepair\"('2031-01-01', '2031-02-01', ' ')",
        "\"spzk_repUncontrol\"('2031-01-01', '2031-02-01')",
        "\"spzk_repUncontrolClub\"('2031-01-01', '2031-02-01')",
        "\"spzk_repServices\"('2031-01-01', '2031-02-01', ' ')",
    };
    // Each query becomes one \copy line writing its rows to sectionN.csv in the folder, with N
    // counting from 0; the whole script goes to psql on standard input.
    QByteArray script;
    int section = 0;
    for (const char* query : queries) {
        script += "\\copy (SELECT * FROM " + QByteArray(query) + ") TO '" +
                  QFile::encodeName(folder) + "/section" + QByteArray::number(section++) +
                  ".csv'\n";
    }
    QProcess psql;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // psql takes the password from PGPASSWORD, filled from ZK_TEST_PASSWORD; the port also comes
    // from the environment.
    environment.insert(QStringLiteral("PGPASSWORD"), qEnvironmentVariable("ZK_TEST_PASSWORD"));
    psql.setProcessEnvironment(environment);
    const ConnectParams login = db.login(QStringLiteral("t_boss"));
    QElapsedTimer clock;
    // The clock starts before psql is launched, so process start-up and logon count in the copy
    // time.
    clock.start();
    psql.start(
        QStringLiteral("psql"),
        {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
         QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), QStringLiteral("127.0.0.1"),
         QStringLiteral("-p"), qEnvironmentVariable("ZK_TEST_PGPORT"), QStringLiteral("-U"),
         login.user, QStringLiteral("-d"), db.name()});
    psql.write(script);
    psql.closeWriteChannel();
    // ON_ERROR_STOP=1 makes psql exit non-zero at the first failed \copy. The failure prints
    // psql's errors and yields 0.
    if (!psql.waitForFinished(-1) || psql.exitCode() != 0) {
        std::printf("psql \\copy failed: %s\n", psql.readAllStandardError().constData());
        return 0;
    }
    return clock.nsecsElapsed() / 1e9;
}

}  // namespace

void runReportBench() {
    test::TestDatabase db;
    fillMonth(db);
    SystemClock systemClock;
    ServerClock clock(systemClock);
    Gateway gateway(clock);
    // A true result from connectTo is taken as failure to log on.
    if (gateway.connectTo(db.login(QStringLiteral("t_boss")))) {
        std::printf("the report bench cannot log on\n");
        markFailed();
        return;
    }
    ReportRequest request;
    request.begin = TDateTime::encode(2031, 1, 1);
    request.end = TDateTime::encode(2031, 2, 1);
    request.heading = {QStringLiteral("1 Jan 2031"),    QStringLiteral("00:00:00"),
                       QStringLiteral("1 Feb 2031"),    QStringLiteral("00:00:00"),
                       QStringLiteral("All computers"), QStringLiteral("All operators")};
    // The style sheets come from the built language file beside the program.
    if (qEnvironmentVariableIsEmpty("ZK_STAGE_DIR")) {
        // When ZK_STAGE_DIR is unset, it defaults to the stage folder one level above the
        // program's folder; this has to happen before the language file is loaded.
        qputenv("ZK_STAGE_DIR", QFile::encodeName(QCoreApplication::applicationDirPath() +
                                                  QStringLiteral("/../stage")));
    }
    if (!test::loadTestLanguage()) {
        std::printf("the report bench has no language file\n");
        markFailed();
        return;
    }
    // The style sheet is looked up through the loaded language, so this must come after
    // loadTestLanguage.
    request.styleSheet = Translate("repXSLDetails").toUtf8();

    QTemporaryDir folder;
    // Timed before any report runs; it is repeated after the month's report, and the smaller of
    // the two times is used.
    const double copyFirst = copySeconds(db, folder.path());

    const ReportFiles files(folder.filePath(QStringLiteral("report")));
    // Measured once, before either report, as the baseline for both memory lines.
    const long residentBefore = residentKilobytes();
    struct Made {
        double seconds = 0;
        double writtenSeconds = 0;
        long residentKilobytes = 0;  // the most, sampled while the rows came
        long peakKilobytes = 0;      // the process's high-water mark once the page was made
    };
    const auto make = [&](const ReportRequest& asked) -> std::optional<Made> {
        // Each call builds its own job on the gateway's report connection parameters and writes to
        // the same files, so the month's output replaces the week's.
        ReportJob job(gateway.ReportConnectionParameters(), asked, files, 3600 * 1000,
                      QLocale::c());
        Made made;
        QElapsedTimer timer;
        QObject::connect(
            &job, &ReportJob::progressed, &job,
            [&](int, qint64) {
                // With a direct connection this runs on each progress step in whichever thread
                // emits it. The resident maximum is therefore sampled while rows arrive, and
                // writtenSeconds ends as the time of the last progress signal.
                made.residentKilobytes = std::max(made.residentKilobytes, residentKilobytes());
                made.writtenSeconds = timer.nsecsElapsed() / 1e9;
            },
            Qt::DirectConnection);
        timer.start();
        try {
            job.run();
        } catch (const std::exception& error) {
            std::printf("the report bench failed: %s\n", error.what());
            markFailed();
            // A throwing job marks the benchmark failed and returns nothing, so the month is not
            // attempted.
            return std::nullopt;
        }
        made.seconds = timer.nsecsElapsed() / 1e9;
        made.peakKilobytes = peakKilobytes();
        return made;
    };
    // A week first: what the month adds to the high-water mark is what grows with the rows.
    ReportRequest week = request;
    week.end = TDateTime::encode(2031, 1, 8);
    const std::optional<Made> weekMade = make(week);
    // The month runs only if the week succeeded; otherwise the function returns without printing.
    const std::optional<Made> monthMade = weekMade ? make(request) : std::nullopt;
    if (!monthMade) {
        return;
    }
    // The month's page stays beside the program for a person to open.
    const QString kept =
        QCoreApplication::applicationDirPath() + QStringLiteral("/period-report-month.html");
    // QFile::copy does not overwrite an existing file, so the old copy is removed first.
    QFile::remove(kept);
    QFile::copy(files.page, kept);
    const double copyAgain = copySeconds(db, folder.path());
    // If either copy run failed, copy is 0 and the ratio prints as 0.
    const double copy = std::min(copyFirst, copyAgain);
    std::printf(
        "Period report of %d sessions, %d sales, %d log rows: written and made into its page in "
        "%.2f s (document %.1f MB in %.2f s, page %.1f MB); psql \\copy of the same queries "
        "%.2f s; ratio %.1fx\n",
        sessions(), sales(), logRows(), monthMade->seconds, QFileInfo(files.document).size() / 1e6,
        monthMade->writtenSeconds, QFileInfo(files.page).size() / 1e6, copy,
        copy > 0 ? monthMade->seconds / copy : 0.0);
    std::printf(
        "Period report memory: %.1f MB resident before; a week's report at most %.1f MB while "
        "its rows came, peak %.1f MB; the month's at most %.1f MB, peak %.1f MB\n",
        residentBefore / 1024.0, weekMade->residentKilobytes / 1024.0,
        weekMade->peakKilobytes / 1024.0, monthMade->residentKilobytes / 1024.0,
        monthMade->peakKilobytes / 1024.0);
}

}  // namespace zk::bench
