// The period report against a club database, driven offscreen: a small club day made into the
// document and the page the browser opens, with hostile names intact, and the refusals.
#include "assembly/ServerDesk.h"
#include "core/ZKServerCore.h"
#include "lang/ZKlangutils.h"
#include "reports/ReportFiles.h"
#include "reports/frmMainReport.h"
#include "support/TestLanguage.h"
#include "support/TestServer.h"

#include <libxml/parser.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTimer>
#include <QtTest>

using namespace zk;
using namespace zk::test;

namespace {

// The upper bound for the QTRY waits while the dialog makes its report. QTRY checks repeatedly and
// stops as soon as the condition holds.
constexpr int kReportWaitMs = 120000;

// Finds a child widget by its object name. The names used below are those of the report dialog's
// own widgets.
template <class T>
T* child(QWidget& w, const char* name) {
    return w.findChild<T*>(QLatin1String(name));
}

// Gives an empty string when the file cannot be opened, so a missing file shows up as failed
// content checks.
QString readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A manager's desk over a club that had one day on 2031-03-01: a guest session on computer 7,
// goods with a name full of markup, an account top-up, a repair, an early stop in the ledger
// journal and a log line with control characters and emoji.
// The page as a real browser reads it: headless Chromium's document after parsing, and a
// picture of the page beside the test program for a person to look at.
QString pageInBrowser(const QString& page, const QString& picture) {
    // A throwaway browser profile that is removed on return, so no two runs share browser state.
    QTemporaryDir profile;
    const QStringList common{QStringLiteral("--headless"), QStringLiteral("--no-sandbox"),
                             QStringLiteral("--disable-gpu"),
                             QStringLiteral("--user-data-dir=") + profile.path(),
                             QStringLiteral("--window-size=1280,1800")};
    const QString url = QUrl::fromLocalFile(page).toString();
    QProcess shot;
    // The first run only writes the picture. A timeout or a missing picture returns the error text
    // instead, and that text then fails every content check and shows in its message.
    shot.start(QStringLiteral("chromium"),
               common + QStringList{QStringLiteral("--screenshot=") + picture, url});
    if (!shot.waitForFinished(120000) || !QFile::exists(picture)) {
        return QStringLiteral("no picture: ") + QString::fromLocal8Bit(shot.readAllStandardError());
    }
    QProcess dump;
    // The second run prints the document after parsing, which is what the caller searches.
    dump.start(QStringLiteral("chromium"), common + QStringList{QStringLiteral("--dump-dom"), url});
    dump.waitForFinished(120000);
    return QString::fromUtf8(dump.readAllStandardOutput());
}

// Members are built in declaration order: the temporary cache, then the database, then the desk,
// which works on the server and on ui.
struct ClubDay : TestServer {
    QTemporaryDir cache;
    TestDatabase db;
    ServerDesk desk{server(), &ui};

    ClubDay() {
        // Points the cache at the temporary directory, so the report files land where cacheFile
        // looks. The destructor unsets the variable.
        qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
        // Worked totals: 10 paid for session 702, 3 for two teas at 1.5 and the 50 top-up make the
        // 63.00 the page is checked for. The log message carries a bell character, markup, an
        // entity and an emoji.
        db.adminScript(R"sql(
            INSERT INTO computers (id, number, ipaddress) VALUES (701, 7, '10.0.7.7'), (702, 8, '10.0.7.8');
            INSERT INTO servicesbase (id, name, price) VALUES (701, 'Tea <&> "hot"', 1.5);
            INSERT INTO accounts (id, name) VALUES (701, 'Guest ''Ann''');
            INSERT INTO sessions (id, idcomputers, idtarifs, start, stop, payed, cost, operator, stopped, stopoperator)
            SELECT 701, 701, 0, '2031-03-01 09:00', '2031-03-01 09:30', 0, 0, u.id, 1, u.id FROM users u WHERE u.name = 't_staff';
            INSERT INTO tarifs (id, name) VALUES (701, 'Day');
            INSERT INTO sessions (id, idcomputers, idtarifs, start, stop, payed, cost, operator, stopped, stopoperator)
            SELECT 702, 701, 701, '2031-03-01 10:00', '2031-03-01 11:00', 10, 10, u.id, 1, u.id FROM users u WHERE u.name = 't_staff';
            INSERT INTO sessionsadd (idsessions, idcomputers, start, stop, money, moment, operator, closed)
            SELECT s.id, s.idcomputers, s.start, s.stop, s.payed, s.start, s.operator, 1 FROM sessions s WHERE s.id IN (701, 702);
            INSERT INTO servicessold (idservicesbase, name, price, count, summa, moment, operator)
            SELECT 701, 'Tea <&> "hot"', 1.5, 2, 3, '2031-03-01 10:30', u.id FROM users u WHERE u.name = 't_staff';
            INSERT INTO accountsmoney (idaccounts, moment, summa, balance, kind, operator)
            SELECT 701, '2031-03-01 12:00', 50, 50, 'pay', u.id FROM users u WHERE u.name = 't_staff';
            UPDATE accounts SET balance = 50, summary = 50 WHERE id = 701;
            INSERT INTO logs (moment, prioritet, message, idusers)
            SELECT '2031-03-01 12:05', 0, E'bell\x07 <b>&amp; \U0001F370', u.id FROM users u WHERE u.name = 't_staff';
            UPDATE registry SET value = 'EUR' WHERE key = 'Currency';
            INSERT INTO ledgerjournal (recorded, kind, operator, idcomputers, amount, detail)
            SELECT '2031-03-01 10:40', 'early_stop', u.id, 701, 4.5, 'stopped <early>' FROM users u
             WHERE u.name = 't_staff';
        )sql");
        // The day's rows are made as t_staff, while t_boss runs the reports.
        logOn(db, QStringLiteral("t_boss"));
        QCoreApplication::processEvents();
    }
    ~ClubDay() { qunsetenv("XDG_CACHE_HOME"); }

    // Report files sit in a Zelkar3 subfolder of the temporary cache.
    QString cacheFile(const char* name) const {
        return cache.filePath(QStringLiteral("Zelkar3/") + QLatin1String(name));
    }
};

// Splits each ISO date-time across the dialog's separate date and time editors. The strings carry
// no zone, so they are read as local time.
void choosePeriod(TformMainReport& dialog, const char* from, const char* to) {
    const QDateTime begin = QDateTime::fromString(QLatin1String(from), Qt::ISODate);
    const QDateTime end = QDateTime::fromString(QLatin1String(to), Qt::ISODate);
    child<QDateEdit>(dialog, "dtpStart")->setDate(begin.date());
    child<QTimeEdit>(dialog, "dtpStartTime")->setTime(begin.time());
    child<QDateEdit>(dialog, "dtpEnd")->setDate(end.date());
    child<QTimeEdit>(dialog, "dtpEndTime")->setTime(end.time());
}

}  // namespace

class TestMainReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTestLanguage()); }
    void init() { ZK_REQUIRE_DATABASE(); }
    void menuMakesTheDayIntoAPageAndNotesIt();
    void filtersListTheDaysOperatorsAndComputers();
    void periodEndingBeforeItStartsIsRefused();
    void unwritableCacheOpensNothing();
};

// runAction shows the dialog modally and does not return until it closes. The checks are therefore
// queued with singleShot(0) and run inside the modal loop. If no modal report dialog is active,
// opened stays false and the test fails after the call.
void TestMainReport::menuMakesTheDayIntoAPageAndNotesIt() {
    ClubDay day;
    bool opened = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<TformMainReport*>(QApplication::activeModalWidget());
        if (!dialog) {
            return;
        }
        opened = true;
        QCOMPARE(dialog->objectName(), QStringLiteral("formMainReport"));
        QVERIFY(child<QCheckBox>(*dialog, "cbDetailInfo")->isChecked());
        choosePeriod(*dialog, "2031-03-01T00:00:00", "2031-03-02T00:00:00");
        child<QPushButton>(*dialog, "butOk")->click();
        // Making the report goes on after the click returns. QTRY runs the event loop until it is
        // done.
        QVERIFY(dialog->isMakingReport());
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isMakingReport(), kReportWaitMs);
        // The dialog may already have closed itself. Rejecting it only while it is visible lets
        // the modal runAction return.
        if (dialog->isVisible()) {
            dialog->reject();
        }
    });
    day.core().runAction(Action::fnMainReport);
    QVERIFY(opened);
    QCOMPARE(day.ui.errors, QStringList());
    // Exactly one page is opened: the HTML file in the cache.
    QCOMPARE(day.ui.urls, QVector<QUrl>{QUrl::fromLocalFile(day.cacheFile("zkreport.html"))});
    QCOMPARE(day.events.last(), Translate("MainReportGenerated") + QStringLiteral(" t_boss"));
    QCOMPARE(day.icons.last(), 1);
    QCOMPARE(day.priorities.last(), 0);

    const QString document = readAll(day.cacheFile("zkreport.xml"));
    QVERIFY(document.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>")));
    QVERIFY(document.contains(QStringLiteral("currency = \"EUR\"")));
    QVERIFY(document.contains(QStringLiteral("name=\"Tea &lt;&amp;&gt; &quot;hot&quot;\"")));
    // The bell character is gone, the markup is escaped and the entity's ampersand is escaped
    // again, while the emoji is kept.
    QVERIFY(document.contains(QStringLiteral("message=\"bell &lt;b&gt;&amp;amp; 🍰\"")));
    // Parsing with libxml2, with network access turned off, proves the document is well-formed
    // XML. The parse tree is freed at once.
    xmlDoc* parsed = xmlReadFile(QFile::encodeName(day.cacheFile("zkreport.xml")).constData(),
                                 nullptr, XML_PARSE_NONET);
    QVERIFY(parsed);
    xmlFreeDoc(parsed);
    // With cbDetailInfo checked, the detailed stylesheet is written;
    // filtersListTheDaysOperatorsAndComputers checks the short one.
    QCOMPARE(readAll(day.cacheFile("zkreport.xsl")), Translate("repXSLDetails"));

    // In the page, the double quotes of the goods name appear as plain characters, while the angle
    // brackets and ampersand stay escaped.
    const QString page = readAll(day.cacheFile("zkreport.html"));
    for (const QString& expected :
         {QStringLiteral("63.00"), QStringLiteral("50.00"), QStringLiteral("10.00"),
          QStringLiteral("Tea &lt;&amp;&gt; \"hot\""), QStringLiteral("bell &lt;b&gt;&amp;amp; 🍰"),
          QStringLiteral("Total cash"), QStringLiteral("Repairs"),
          QStringLiteral("Money outside the tariff"),
          QStringLiteral("early stop, money given back"), QStringLiteral("4.50"),
          QStringLiteral("stopped &lt;early&gt;"), Translate("repChartOccupancy"),
          Translate("repChartOperators")}) {
        QVERIFY2(page.contains(expected), qPrintable(expected));
    }
    // The pictures stand between the totals and the lists, one of each kind.
    QCOMPARE(page.count(QStringLiteral("<svg ")), 4);
    QVERIFY(page.indexOf(QStringLiteral("<svg ")) > page.indexOf(QStringLiteral("Total cash")));
    QVERIFY(page.indexOf(QStringLiteral("<svg ")) <
            page.indexOf(QStringLiteral("Money outside the tariff")));

    // The picture is written next to the test program for a person to look at. The returned
    // document is searched with regular expressions.
    const QString browsed = pageInBrowser(
        day.cacheFile("zkreport.html"),
        QCoreApplication::applicationDirPath() + QStringLiteral("/period-report-page.png"));
    for (const QString& expected :
         {QStringLiteral("<h1>Period report</h1>"),
          QStringLiteral("<tr class=\"total\">\\s*<td>Total cash</td>\\s*<td class=\"n\">3</td>"
                         "\\s*<td class=\"n\">63.00&nbsp;EUR</td>"),
          QStringLiteral("<td>Tea &lt;&amp;&gt; \"hot\"</td>"),
          QStringLiteral("<td>bell &lt;b&gt;&amp;amp; 🍰</td>"),
          QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"zk-chart\"")}) {
        // \s* lets the browser keep or drop whitespace between cells.
        QVERIFY2(browsed.contains(QRegularExpression(expected)), qPrintable(expected));
    }

    // Logging off deletes the report, and any piece of a page a crash left behind.
    writeFileWhole(day.cacheFile("zkreport-x1Y2z3.part"), "<tr><td>stale</td></tr>");
    // Logging off must remove the stray part file as well as all three report files.
    day.core().runAction(Action::evLogout);
    QVERIFY(!QFile::exists(day.cacheFile("zkreport-x1Y2z3.part")));
    QVERIFY(!QFile::exists(day.cacheFile("zkreport.html")));
    QVERIFY(!QFile::exists(day.cacheFile("zkreport.xml")));
    QVERIFY(!QFile::exists(day.cacheFile("zkreport.xsl")));
}

// The combo boxes are filled from the chosen period. t_staff is listed and t_boss is not, since
// only t_staff made rows that day.
void TestMainReport::filtersListTheDaysOperatorsAndComputers() {
    ClubDay day;
    TformMainReport dialog(day.core(), day.ui);
    choosePeriod(dialog, "2031-03-01T00:00:00", "2031-03-02T00:00:00");
    const auto items = [&](const char* name) {
        QStringList texts;
        auto* box = child<QComboBox>(dialog, name);
        for (int i = 0; i < box->count(); ++i) {
            texts << box->itemText(i);
        }
        return texts;
    };
    QCOMPARE(items("cboOperators"),
             (QStringList{Translate("AllOperators"), QStringLiteral("t_staff")}));
    const QStringList computers = items("cboComputers");
    QCOMPARE(computers.first(), Translate("AllComputers"));
    QVERIFY(computers.contains(QStringLiteral("7")) && computers.contains(QStringLiteral("8")));

    // One operator and one computer narrow the report and head it.
    child<QComboBox>(dialog, "cboOperators")->setCurrentIndex(1);
    // Computer 8 has no rows that day; the check is only that the report is headed by the chosen
    // computer and operator.
    child<QComboBox>(dialog, "cboComputers")->setCurrentText(QStringLiteral("8"));
    // Without details, the short stylesheet is written and the document has neither DETAILREPORT
    // nor computer sections.
    child<QCheckBox>(dialog, "cbDetailInfo")->setChecked(false);
    dialog.show();
    child<QPushButton>(dialog, "butOk")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isMakingReport(), kReportWaitMs);
    // After a successful report the dialog is accepted.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const QString document = readAll(day.cacheFile("zkreport.xml"));
    QVERIFY(document.contains(QStringLiteral("computer = \"8\" operator = \"t_staff\"")));
    QVERIFY(!document.contains(QStringLiteral("<DETAILREPORT>")));
    QVERIFY(!document.contains(QStringLiteral("section=\"computer\"")));
    QCOMPARE(readAll(day.cacheFile("zkreport.xsl")), Translate("repXSL"));
    // The short report too shows the money outside the tariff, and the pictures.
    const QString page = readAll(day.cacheFile("zkreport.html"));
    QVERIFY(page.contains(QStringLiteral("Money outside the tariff")));
    QCOMPARE(page.count(QStringLiteral("<svg ")), 4);
}

// The end is one second before the start. The refusal happens at once: no report is started, the
// error joins the caption and the message with ": ", nothing is opened and the dialog stays open.
void TestMainReport::periodEndingBeforeItStartsIsRefused() {
    ClubDay day;
    TformMainReport dialog(day.core(), day.ui);
    dialog.show();
    choosePeriod(dialog, "2031-03-02T00:00:00", "2031-03-01T23:59:59");
    child<QPushButton>(dialog, "butOk")->click();
    QVERIFY(!dialog.isMakingReport());
    QCOMPARE(day.ui.errors, QStringList{Translate("formMainReportCaption") + QStringLiteral(": ") +
                                        Translate("MainReportEndBeforeStart")});
    QVERIFY(day.ui.urls.isEmpty());
    QVERIFY(dialog.isVisible());
}

// A file already standing at the Zelkar3 path, so the cache folder cannot be made. The result is
// one error naming MainReportNotWritten, no page opened, and the dialog still shown.
void TestMainReport::unwritableCacheOpensNothing() {
    ClubDay day;
    // The cache folder's place is taken by a file: nothing can be written there.
    QFile blocker(day.cache.filePath(QStringLiteral("Zelkar3")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TformMainReport dialog(day.core(), day.ui);
    dialog.show();
    choosePeriod(dialog, "2031-03-01T00:00:00", "2031-03-02T00:00:00");
    child<QPushButton>(dialog, "butOk")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isMakingReport(), kReportWaitMs);
    QVERIFY(day.ui.urls.isEmpty());
    QCOMPARE(day.ui.errors.size(), 1);
    QVERIFY(day.ui.errors.first().contains(Translate("MainReportNotWritten")));
    QVERIFY(dialog.isVisible());
}

// QTEST_MAIN builds a QApplication, which the report dialog's widgets need.
QTEST_MAIN(TestMainReport)
#include "tst_mainreport.moc"
