// The period dialog's decisions: the preset intervals from the journal of shift closes, today and
// the last month, and the report a choice asks for.
#include "lang/ZKlangutils.h"
#include "reports/MainReportModel.h"
#include "support/TestLanguage.h"

#include <QTest>

using namespace zk;

namespace {

QDateTime at(const char* text) {
    return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Closes newest first, as JournalOpSelect gives them.
QVector<ShiftClose> closes(int count) {
    // Five closes a day apart at 20:00, newest first, so each shift runs from one close to the
    // next; the fifth, "old", is only there to be left unread.
    const QVector<ShiftClose> all{{QStringLiteral("anna"), at("2031-03-04 20:00:00")},
                                  {QStringLiteral("boris"), at("2031-03-03 20:00:00")},
                                  {QStringLiteral("anna"), at("2031-03-02 20:00:00")},
                                  {QStringLiteral("vera"), at("2031-03-01 20:00:00")},
                                  {QStringLiteral("old"), at("2031-02-28 20:00:00")}};
    // Takes the newest count closes; count must stay between 0 and 5 for first().
    return all.first(count);
}

using Period = std::optional<std::pair<QDateTime, QDateTime>>;

}  // namespace

// The optional period has to be registered as a metatype before it can be a QTest column in
// intervals_data.
Q_DECLARE_METATYPE(Period)

class TestMainReportModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(zk::test::loadTestLanguage()); }
    void shiftLabels_data();
    void shiftLabels();
    void intervals_data();
    void intervals();
    void endBeforeStartIsRefused();
    void requestCarriesFiltersAndHeading();
};

void TestMainReportModel::shiftLabels_data() {
    QTest::addColumn<bool>("manager");
    QTest::addColumn<int>("closeCount");
    QTest::addColumn<QStringList>("names");

    const QString none = QStringLiteral("no report");
    // Each shift label is named after the close that ends that shift. Four closes give three
    // shifts: anna (4th to 3rd), boris (3rd to 2nd) and anna again (2nd to 1st).
    QTest::newRow("manager, four closes")
        << true << 4
        << QStringList{QStringLiteral("anna"), QStringLiteral("boris"), QStringLiteral("anna")};
    // A fifth close changes nothing, because only three shifts are offered.
    QTest::newRow("manager, more closes than read")
        << true << 5
        << QStringList{QStringLiteral("anna"), QStringLiteral("boris"), QStringLiteral("anna")};
    // Two closes make just one shift, so only the first label gets a name.
    QTest::newRow("manager, two closes")
        << true << 2 << QStringList{QStringLiteral("anna"), none, none};
    QTest::newRow("manager, one close") << true << 1 << QStringList{none, none, none};
    QTest::newRow("manager, none") << true << 0 << QStringList{none, none, none};
    // Without the manager flag no shift label is named, whatever the journal holds.
    QTest::newRow("not a manager") << false << 4 << QStringList{none, none, none};
}

void TestMainReportModel::shiftLabels() {
    QFETCH(bool, manager);
    QFETCH(int, closeCount);
    QFETCH(QStringList, names);
    const QStringList labels = MainReportModel(manager, closes(closeCount)).intervalLabels();
    QCOMPARE(labels.size(), MainReportModel::kIntervalCount);
    // The first three labels are the shift presets, each the operator's name, then "> ", then the
    // translated interval text.
    for (int k = 0; k < 3; ++k) {
        QCOMPARE(labels[k], names[k] + QStringLiteral("> ") +
                                Translate(QStringLiteral("cbInterval%1").arg(k + 1)));
    }
    // The last two presets, a month back and today, carry no operator name.
    QCOMPARE(labels[3], Translate("cbInterval4"));
    QCOMPARE(labels[4], Translate("cbInterval5"));
}

void TestMainReportModel::intervals_data() {
    QTest::addColumn<bool>("manager");
    QTest::addColumn<int>("closeCount");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<Period>("period");

    const QDateTime now = at("2031-03-05 10:15:30");
    const auto shift = [](const char* from, const char* to) { return Period{{at(from), at(to)}}; };
    // Interval 0 runs from the second newest close to the newest: 03-03 20:00 to 03-04 20:00.
    QTest::newRow("last shift") << true << 4 << 0 << now
                                << shift("2031-03-03 20:00:00", "2031-03-04 20:00:00");
    QTest::newRow("shift before last")
        << true << 4 << 1 << now << shift("2031-03-02 20:00:00", "2031-03-03 20:00:00");
    QTest::newRow("third shift back")
        << true << 4 << 2 << now << shift("2031-03-01 20:00:00", "2031-03-02 20:00:00");
    QTest::newRow("two closes give the last shift")
        << true << 2 << 0 << now << shift("2031-03-03 20:00:00", "2031-03-04 20:00:00");
    // With two closes there is no earlier close to start the shift before last, so no period is
    // given.
    QTest::newRow("two closes give no shift before") << true << 2 << 1 << now << Period();
    // For a non-manager the shift presets give no period, so the dialog's own date pickers stay as
    // they are.
    QTest::newRow("not a manager keeps the pickers") << false << 4 << 0 << now << Period();
    // Interval 3 reaches one calendar month back from now: 03-05 10:15:30 gives 02-05 10:15:30.
    QTest::newRow("a month back") << false << 0 << 3 << now
                                  << shift("2031-02-05 10:15:30", "2031-03-05 10:15:30");
    // February 2031 has no 31st, so the month back from 03-31 lands on the last day, 02-28.
    QTest::newRow("a month back from the 31st")
        << false << 0 << 3 << at("2031-03-31 12:00:00")
        << shift("2031-02-28 12:00:00", "2031-03-31 12:00:00");
    // Interval 4 is today. Before 08:00 it starts at midnight; from 08:00 on it starts at eight.
    QTest::newRow("today at 07:30 starts at midnight")
        << false << 0 << 4 << at("2031-03-05 07:30:00")
        << shift("2031-03-05 00:00:00", "2031-03-05 07:30:00");
    // At exactly 08:00 the period starts and ends at the same moment.
    QTest::newRow("today at 08:00 starts at eight")
        << false << 0 << 4 << at("2031-03-05 08:00:00")
        << shift("2031-03-05 08:00:00", "2031-03-05 08:00:00");
    QTest::newRow("today in the evening starts at eight")
        << false << 0 << 4 << at("2031-03-05 22:10:00")
        << shift("2031-03-05 08:00:00", "2031-03-05 22:10:00");
    // Index 5 is past the five presets, so no period comes back.
    QTest::newRow("no such interval") << true << 4 << 5 << now << Period();
}

void TestMainReportModel::intervals() {
    QFETCH(bool, manager);
    QFETCH(int, closeCount);
    QFETCH(int, interval);
    QFETCH(QDateTime, now);
    QFETCH(Period, period);
    QCOMPARE(MainReportModel(manager, closes(closeCount)).intervalPeriod(interval, now), period);
}

// An end one second before the start is refused, while an end equal to the start passes with an
// empty problem text.
void TestMainReportModel::endBeforeStartIsRefused() {
    const MainReportModel model(false, {});
    ReportChoice choice;
    choice.begin = at("2031-03-05 10:00:00");
    choice.end = at("2031-03-05 09:59:59");
    QCOMPARE(model.problem(choice), Translate("MainReportEndBeforeStart"));
    choice.end = choice.begin;
    QCOMPARE(model.problem(choice), QString());
}

void TestMainReportModel::requestCarriesFiltersAndHeading() {
    const MainReportModel model(false, {});
    const ReportDateTimeFormat format{QLocale::c()};
    // Index 0 with the "all" texts selects every operator and computer. The final true asks for
    // the detailed report.
    ReportChoice choice{at("2031-03-01 08:00:00"),
                        at("2031-03-02 00:00:00"),
                        0,
                        Translate("AllOperators"),
                        0,
                        Translate("AllComputers"),
                        true};
    ReportRequest all = model.request(choice, format);
    // Choosing "all" leaves no operator name and no computer in the request; only the heading
    // keeps the "all" texts.
    QCOMPARE(all.operatorName, QString());
    QCOMPARE(all.computer, std::nullopt);
    QCOMPARE(all.styleSheet, Translate("repXSLDetails").toUtf8());
    // With the C locale the heading shows "1 Mar 2031". Midnight as the end shows as 00:00:00.
    QCOMPARE(all.heading.startDate, QStringLiteral("1 Mar 2031"));
    QCOMPARE(all.heading.startTime, QStringLiteral("08:00:00"));
    QCOMPARE(all.heading.endTime, QStringLiteral("00:00:00"));
    QCOMPARE(all.heading.operatorName, Translate("AllOperators"));
    QCOMPARE(all.heading.computer, Translate("AllComputers"));
    QStringList tags;
    for (const ReportSection& section : reportSections(all)) {
        tags << QLatin1String(section.tag);
    }
    // The detailed request yields ten sections in this fixed order.
    QCOMPARE(tags.join(u' '),
             QStringLiteral(
                 "GENERALREPORT LEDGERREPORT CHARTREPORT LOGREPORT DETAILREPORT JOURNALOPREPORT "
                 "REPAIRREPORT UNCONTROLREPORT UNCONTROLCLUBREPORT SERVICESREPORT"));
    // The call text writes dates as day, lower-case month, year and unpadded h:m:s. All operators
    // are passed as N' ', a single space.
    QCOMPARE(reportSections(all).first().call.classicText(),
             QStringLiteral("spzk_repGeneral @begin='1 mar 2031 8:0:0', @end='2 mar 2031 0:0:0', "
                            "@OperatorName=N' '"));

    // A named operator and computer: index 2 with "O'Brien", index 3 with "12", and no detail.
    choice = {at("2031-03-01 08:00:00"),
              at("2031-03-02 00:00:00"),
              2,
              QStringLiteral("O'Brien"),
              3,
              QStringLiteral("12"),
              false};
    const ReportRequest one = model.request(choice, format);
    // The operator name is kept as typed, and the computer text "12" becomes the number 12.
    QCOMPARE(one.operatorName, QStringLiteral("O'Brien"));
    QCOMPARE(one.computer, 12);
    QCOMPARE(one.heading.operatorName, QStringLiteral("O'Brien"));
    QCOMPARE(one.heading.computer, QStringLiteral("12"));
    QCOMPARE(one.styleSheet, Translate("repXSL").toUtf8());
    const QVector<ReportSection> plain = reportSections(one);
    // Without the detail flag only four sections are asked for.
    QCOMPARE(plain.size(), 4);
    // The apostrophe is doubled inside the quoted name, and a chosen computer adds @CompNumber.
    QCOMPARE(plain.first().call.classicText(),
             QStringLiteral("spzk_repGeneral @begin='1 mar 2031 8:0:0', @end='2 mar 2031 0:0:0', "
                            "@OperatorName=N'O''Brien', @CompNumber=12"));
}

QTEST_GUILESS_MAIN(TestMainReportModel)
#include "tst_mainreportmodel.moc"
