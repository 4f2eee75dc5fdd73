// Printer control against a real club database: the scan has the database charge the print log
// to the sessions of the computers that printed, the printer page stores its values, and the print
// feeder fills the log from a page log under its own login.
#include "db/DbConnection.h"
#include "printer/PrinterPageModel.h"
#include "support/ClubFixture.h"
#include "support/TestLanguage.h"
#include "support/TestServer.h"
#include "zkprintfeed/PageLogFeeder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace zk;
using namespace zk::test;

namespace {

// An operator's server over a club of three computers, with a session on computer 1 and a page
// price of 2.5.
struct PrintingClub : TestServer {
    TestDatabase db;
    ClubFixture fixture{db, 3};

    PrintingClub() {
        db.store(QStringLiteral("printers\\DefaultPrinter"), QStringLiteral("2,5"));
        db.store(QStringLiteral("printers\\active"), QStringLiteral("1"));
        logOn(db, QStringLiteral("t_staff"));
        TSession s;
        s.idComp = computer(1).id;
        s.idTarif = fixture.tariffId;
        s.payed = s.summa = 100;
        s.start = s.started = core().gateway().ServerNow();
        s.stop = s.start + 60 * TDateTime::kMinute;
        club().SessionFill(s, false);
        club().StartSession(s);
        club().ReloadSessions();
    }

    TComputer& computer(int number) { return club().computers().at(number - 1); }
    void logJob(const QString& ip, int pages) {
        db.admin(QStringLiteral("INSERT INTO printlog (ip, printer, ppages) VALUES ($1, 'Laser', "
                                "$2::integer)"),
                 {ip, QString::number(pages)});
    }
    QString scanId() const {
        return db.admin(QStringLiteral("SELECT value FROM registry WHERE key = 'PrinterScanId'"));
    }
    int printedOnSession() const {
        return db.admin(QStringLiteral("SELECT printed FROM sessions WHERE stopped = 0")).toInt();
    }
    QStringList printingEvents() const {
        QStringList found;
        for (int i = 0; i < events.size(); ++i) {
            if (icons[i] == kIconPrinting) {
                found << events[i].section(QStringLiteral(" >"), 1) +
                             QStringLiteral(" [%1]").arg(priorities[i]);
            }
        }
        return found;
    }
};

}  // namespace

class TestPrinter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTestLanguage()); }
    void init() { ZK_REQUIRE_DATABASE(); }
    void scanChargesTheComputersThatPrinted();
    void switchedOffScanReadsNothing();
    void pageStoresItsValues_data();
    void pageStoresItsValues();
    void feederFillsTheLogFromThePageLog();
};

void TestPrinter::scanChargesTheComputersThatPrinted() {
    PrintingClub c;
    QCOMPARE(c.core().options().DefaultPrinterPrice, 2.5);
    // A job is known by the address it names; a name is never looked up.
    c.logJob(QStringLiteral("127.0.0.2"), 2);
    c.logJob(QStringLiteral("\\\\127.0.0.2"), 3);
    c.logJob(QStringLiteral("127.0.0.3"), 4);  // a computer without a session
    c.logJob(QStringLiteral("pc1"), 1);
    const QString lastId = c.db.admin(QStringLiteral("SELECT max(id) FROM printlog"));

    c.server().printer().Scan();
    QVERIFY(c.workerAnswered());
    QCOMPARE(c.computer(1).session->printed, 5);
    QCOMPARE(c.printedOnSession(), 5);
    QCOMPARE(c.club().money(c.computer(1)).printCost, 12.5);
    QCOMPARE(c.scanId(), lastId);
    QCOMPARE(c.printingEvents(),
             QStringList({QStringLiteral("Printing from computer №1, 2 page(s) [2]"),
                          QStringLiteral("Printing from computer №1, 3 page(s) [2]"),
                          QStringLiteral("Printing from IP 127.0.0.3, 4 page(s) [0]"),
                          QStringLiteral("Printing from IP pc1, 1 page(s) [0]")}));

    // Each job is charged once.
    c.server().printer().Scan();
    QVERIFY(c.workerAnswered());
    c.club().ReloadSessions();
    QCOMPARE(c.computer(1).session->printed, 5);
    QCOMPARE(c.printingEvents().size(), 4);
}

void TestPrinter::switchedOffScanReadsNothing() {
    PrintingClub c;
    // The switch is a club option: the desk follows it when it changes.
    c.db.store(QStringLiteral("printers\\active"), QStringLiteral("0"));
    QTRY_VERIFY(!c.core().options().printersActive);
    c.logJob(QStringLiteral("127.0.0.2"), 2);
    c.server().printer().Scan();
    QVERIFY(c.workerAnswered());
    QCOMPARE(c.printedOnSession(), 0);
    QCOMPARE(c.scanId(), QStringLiteral("0"));

    // Switched on later, the jobs printed meanwhile go to the session running then.
    c.db.store(QStringLiteral("printers\\active"), QStringLiteral("1"));
    QTRY_VERIFY(c.core().options().printersActive);
    c.server().printer().Scan();
    QVERIFY(c.workerAnswered());
    QCOMPARE(c.printedOnSession(), 2);
}

void TestPrinter::pageStoresItsValues_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<double>("price");
    QTest::newRow("comma") << "2,5"
                           << "2.5" << 2.5;
    QTest::newRow("point") << "0.75"
                           << "0.75" << 0.75;
    QTest::newRow("whole") << "4"
                           << "4" << 4.0;
    QTest::newRow("no number") << "abc"
                               << "1" << 1.0;
    QTest::newRow("empty") << ""
                           << "1" << 1.0;
}

void TestPrinter::pageStoresItsValues() {
    QFETCH(QString, typed);
    TestDatabase db;
    TestServer server;
    server.logOn(db, QStringLiteral("t_boss"));
    PrinterPageModel page(server.core().gateway());
    page.load();
    QCOMPARE(page.active(), false);
    QCOMPARE(page.priceText(), QStringLiteral("3"));
    page.setPriceText(typed);
    page.setActive(true);
    QTEST(db.admin(QStringLiteral("SELECT value FROM registry WHERE key = "
                                  "'printers\\DefaultPrinter'")),
          "stored");
    QCOMPARE(db.admin(QStringLiteral("SELECT value FROM registry WHERE key = 'printers\\active'")),
             QStringLiteral("1"));
    PrinterPageModel again(server.core().gateway());
    again.load();
    QTEST(again.price(), "price");
    QVERIFY(again.active());
}

void TestPrinter::feederFillsTheLogFromThePageLog() {
    PrintingClub c;
    const QString feeder = QStringLiteral("feed_") + c.db.name();
    c.db.admin(QStringLiteral("SELECT zk_bootstrap_printfeed($1, 'feeder pw')"), {feeder});
    DbConnection db;
    ConnectionSettings settings;
    settings.server = parseServerAddress(c.db.server(), QString());
    settings.database = c.db.name();
    settings.user = feeder;
    settings.password = QStringLiteral("feeder pw");
    const std::optional<ConnectFailure> failure = db.open(settings);
    QVERIFY2(!failure, failure ? qPrintable(failure->description) : "");

    QTemporaryDir dir;
    const QString logPath = dir.filePath(QStringLiteral("page_log"));
    QVERIFY(QFile::copy(
        qEnvironmentVariable("ZK_SOURCE_DIR") + QStringLiteral("/tests/printer/page_log.sample"),
        logPath));
    QFile log(logPath);
    QVERIFY(log.open(QIODevice::Append));
    log.write("127.0.0.2 108 total 2 [13/Dec/2026:10:11:00 +0000] Laser being wr");
    log.flush();
    QStringList skipped;
    PageLogFeeder feed(db, logPath, dir.filePath(QStringLiteral("state/position")),
                       [&](const QString& text) { skipped << text; });

    // Pages 1 and 2 of job 101 (two copies each, its total adds nothing), jobs 102, 106 and 107
    // (whose name, the one field a user sets, imitates another computer's line in vain); the
    // line with no log format, the job with no host, the printer with a quote and the day that
    // does not exist are skipped, each with a report.
    QCOMPARE(feed.feedNew(), 5);
    QCOMPARE(skipped.size(), 4);
    QVERIFY2(skipped[2].contains(QLatin1String("Bad\"Printer")), qPrintable(skipped[2]));
    QCOMPARE(c.db.admin(QStringLiteral("SELECT string_agg(ip || ' ' || ppages, ', ' ORDER BY id) "
                                       "FROM printlog")),
             QStringLiteral("127.0.0.2 2, 127.0.0.2 2, 127.0.0.3 3, 10.99.0.1 5, 127.0.0.2 1"));

    // The line being written when the feeder looked is read once it is complete.
    log.write("iting.txt\n");
    log.flush();
    QCOMPARE(feed.feedNew(), 1);
    // A feeder started again goes on where the last one stopped.
    PageLogFeeder restarted(db, logPath, dir.filePath(QStringLiteral("state/position")),
                            [&](const QString& text) { skipped << text; });
    QCOMPARE(restarted.feedNew(), 0);
    // A log that is replaced is read to its end first, then the new one from its start.
    log.write("127.0.0.2 109 total 1 [13/Dec/2026:10:12:00 +0000] Laser last.txt\n");
    log.close();
    QVERIFY(QFile::rename(logPath, logPath + QStringLiteral(".O")));
    QFile fresh(logPath);
    QVERIFY(fresh.open(QIODevice::WriteOnly));
    fresh.write("127.0.0.2 110 total 1 [13/Dec/2026:10:13:00 +0000] Laser first.txt\n");
    fresh.close();
    QCOMPARE(restarted.feedNew(), 2);
    // A log copied in again is read from its start; lines fed before are not charged again.
    QVERIFY(QFile::remove(logPath));
    QVERIFY(QFile::copy(
        qEnvironmentVariable("ZK_SOURCE_DIR") + QStringLiteral("/tests/printer/page_log.sample"),
        logPath));
    QCOMPARE(restarted.feedNew(), 0);

    c.server().printer().Scan();
    QVERIFY(c.workerAnswered());
    QCOMPARE(c.printedOnSession(), 2 + 2 + 1 + 2 + 1 + 1);
    QCOMPARE(c.club().money(c.computer(1)).printCost, 9 * 2.5);
    QCOMPARE(c.printingEvents().filter(QStringLiteral("Printing from IP")),
             QStringList({QStringLiteral("Printing from IP 127.0.0.3, 3 page(s) [0]"),
                          QStringLiteral("Printing from IP 10.99.0.1, 5 page(s) [0]")}));
}

QTEST_GUILESS_MAIN(TestPrinter)
#include "tst_printer.moc"
