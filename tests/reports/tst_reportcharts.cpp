// The report's pictures: what they take from the rows of the tables they stand beside, and the
// SVG they are drawn as, which must be well-formed, hold every hostile name as text and show
// amounts in proportion.
#include "reports/ReportChartData.h"
#include "reports/ReportChartSvg.h"

#include <QTest>
#include <QXmlStreamReader>

#include <initializer_list>
#include <map>

using namespace zk;

namespace {

// Field names in column order, given to beginSection for each section's rows.
const QList<QByteArray> kGeneral{"section", "name", "count", "minutes", "summa", "currency"};
const QList<QByteArray> kLedger{"section", "operator", "kind",  "recorded", "computer",
                                "account", "amount",   "count", "detail"};
const QList<QByteArray> kPictures{"chart", "bucket", "hour",    "computer",
                                  "kind",  "amount", "capacity"};
// An operator name full of markup, an ampersand and quotes; the drawn SVG must carry it as text,
// not as elements.
const QString kHostile = QStringLiteral("<script>alert(1)</script> & \"x\"");

// Opens a section with its field names, then hands over each row in turn. Each row must line up
// with the fields.
void feed(ReportChartData& data, const char* tag, const QList<QByteArray>& fields,
          std::initializer_list<std::vector<const char*>> rows) {
    data.beginSection(tag, fields);
    for (const std::vector<const char*>& row : rows) {
        data.row(row);
    }
}

// A club day as the document's sections give it: three computers of which one was used, two
// operators, the journal's sums and the rows only the pictures read.
ReportChartData clubDay() {
    // Static, so the bytes behind constData() stay valid for every row that points at them.
    static const QByteArray hostile = kHostile.toUtf8();
    ReportChartData data;
    feed(data, "GENERALREPORT", kGeneral,
         {{"income", "total", "9", "", "79.50", "EUR"},
          {"computer", "11", "1", "120", "20.00", "EUR"},
          {"operator", "anna", "4", "", "67.00", "EUR"},
          {"operator", hostile.constData(), "5", "", "12.50", "EUR"}});
    // Sum rows and one single row. The single early_stop row of 4.00 must not be added to the
    // sum's 4.00, and shift_closed is no money kind.
    feed(data, "LEDGERREPORT", kLedger,
         {{"sum", "anna", "early_stop", "", "", "", "4.00", "1", ""},
          {"sum", "anna", "shift_closed", "", "", "", "500.00", "1", ""},
          {"sum", hostile.constData(), "correction", "", "", "", "-2.50", "1", ""},
          {"row", "anna", "early_stop", "1.3.2031 11:30", "12", "", "4.00", "1", "early"}});
    feed(data, "SERVICESREPORT", {"name", "price", "count", "summa"},
         {{"Tea", "1.50", "3", "4.50"}});
    // Occupancy rows give busy and capacity seconds per hour. Money rows give amounts per kind and
    // hour. Computer rows list 11, 12 and 13, so idle machines appear too.
    feed(data, "CHARTREPORT", kPictures,
         {{"occupancy", "1.3.2031", "10", "", "", "3600", "10800"},
          {"occupancy", "1.3.2031", "11", "", "", "8100", "10800"},
          {"occupancy", "1.3.2031", "12", "", "", "0", "0"},
          {"money", "1.3.2031 10:00", "10", "", "time", "10.00", ""},
          {"money", "1.3.2031 10:00", "10", "", "goods", "3.00", ""},
          {"money", "1.3.2031 10:00", "10", "", "accounts", "0", ""},
          {"money", "1.3.2031 11:00", "11", "", "time", "20.00", ""},
          {"money", "1.3.2031 11:00", "11", "", "accounts", "-5.00", ""},
          {"computer", "", "", "11", "", "", ""},
          {"computer", "", "", "12", "", "", ""},
          {"computer", "", "", "13", "", "", ""}});
    return data;
}

ReportChartTexts texts() {
    ReportChartTexts t;
    t.occupancy = QStringLiteral("Occupancy");
    t.money = QStringLiteral("Money");
    t.computers = QStringLiteral("Computers");
    t.operators = QStringLiteral("Operators");
    t.time = QStringLiteral("Time");
    t.goods = QStringLiteral("Goods");
    t.accounts = QStringLiteral("Accounts");
    t.hoursInUse = QStringLiteral("Hours");
    t.cash = QStringLiteral("Cash");
    t.outside = QStringLiteral("Outside");
    t.earlyStop = QStringLiteral("Early");
    t.owed = QStringLiteral("Owed");
    t.correction = QStringLiteral("Correction");
    t.none = QStringLiteral("Nothing here");
    return t;
}

// What the pictures hold, read back as XML: the rectangles with a title by that title, and
// every text.
struct Drawn {
    // Keyed by title text, each entry holds the attributes of the rect read last before that
    // title.
    std::map<QString, QXmlStreamAttributes> titled;
    QStringList texts;
    // Counts svg elements. It is set to -1 when the markup fails to parse.
    int pictures = 0;
    QStringList elements;
};

Drawn read(const QByteArray& html) {
    Drawn drawn;
    // The page wrapper gives one root, so several pictures and HTML fragments parse as a single
    // XML document. Any unescaped name would break the parse.
    QXmlStreamReader xml("<page>" + html + "</page>");
    QXmlStreamAttributes lastRect;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            drawn.elements << xml.name().toString();
            if (xml.name() == u"svg") {
                ++drawn.pictures;
            } else if (xml.name() == u"rect") {
                lastRect = xml.attributes();
            } else if (xml.name() == u"title") {
                // readElementText consumes the title up to its end tag, so the loop moves past it.
                drawn.titled[xml.readElementText()] = lastRect;
            } else if (xml.name() == u"text" || xml.name() == u"p" || xml.name() == u"h2") {
                drawn.texts << xml.readElementText();
            }
        }
    }
    if (xml.hasError()) {
        qWarning() << xml.errorString() << html;
        // A negative count makes the picture-count comparison fail instead of passing on half-read
        // markup.
        drawn.pictures = -1;
    }
    return drawn;
}

double attribute(const QXmlStreamAttributes& attributes, const char* name) {
    // A missing attribute reads as an empty value, which gives 0.0.
    return attributes.value(QLatin1String(name)).toDouble();
}

}  // namespace

class TestReportCharts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void picturesTakeTheTablesRows();
    void picturesAreWellFormedTextInProportion();
    void emptyPeriodSaysSo();
};

void TestReportCharts::picturesTakeTheTablesRows() {
    const ReportChartData data = clubDay();
    // Only CHARTREPORT feeds the pictures alone; GENERALREPORT is also a table.
    QVERIFY(ReportChartData::picturesOnly("CHARTREPORT"));
    QVERIFY(!ReportChartData::picturesOnly("GENERALREPORT"));

    // Computer 11 comes from GENERALREPORT, while 12 and 13 come only from the chart's computer
    // rows. An unused one such as 12 shows 0 minutes.
    QCOMPARE(data.computers().size(), size_t(3));
    QCOMPARE(data.computers().at(11).minutes, 120.0);
    QCOMPARE(data.computers().at(11).cash, 20.0);
    QCOMPARE(data.computers().at(12).minutes, 0.0);

    // The journal's sums, never its single rows, and only its money kinds.
    QCOMPARE(data.operators().size(), size_t(2));
    const OperatorMoney& anna = data.operators().at(QStringLiteral("anna"));
    // Cash 67 comes from anna's GENERALREPORT row. Early stop 4 comes from the ledger sum only,
    // and anna has no correction.
    QCOMPARE(anna.cash, 67.0);
    QCOMPARE(anna.earlyStop, 4.0);
    QCOMPARE(anna.correction, 0.0);
    QCOMPARE(data.operators().at(kHostile).correction, -2.5);

    QCOMPARE(data.money().size(), size_t(2));
    // Two money hours. The label is the time part of the bucket "1.3.2031 10:00".
    QCOMPARE(data.money()[0].label, QStringLiteral("10:00"));
    QCOMPARE(data.money()[0].goods, 3.0);
    QCOMPARE(data.money()[1].accounts, -5.0);
    QCOMPARE(data.occupancy().size(), size_t(1));
    // All three occupancy rows share one day, with busy seconds looked up by hour.
    QCOMPARE(data.occupancy()[0].busy[11], 8100.0);
}

void TestReportCharts::picturesAreWellFormedTextInProportion() {
    // The currency text holds markup as well and must come out escaped. It follows each amount
    // after a non-breaking space.
    const QByteArray html = drawReportCharts(clubDay(), texts(), "E<U>R");
    const Drawn drawn = read(html);
    QCOMPARE(drawn.pictures, 4);
    QVERIFY(!drawn.elements.contains(QStringLiteral("script")));
    QVERIFY(!html.contains("<script"));
    QVERIFY(drawn.texts.contains(kHostile));
    QVERIFY(drawn.texts.contains(QStringLiteral("12.50\u00a0E<U>R")));

    // An hour three quarters busy is shaded so and says so; an hour without seats is no cell.
    QVERIFY(drawn.titled.count(QStringLiteral("1.3.2031 11:00 75%")));
    QCOMPARE(drawn.titled.at(QStringLiteral("1.3.2031 11:00 75%")).value(QLatin1String("fill")),
             QStringLiteral("rgb(70,100,144)"));
    // Hour 12 has zero capacity, so it gets no cell at all.
    QVERIFY(!drawn.titled.count(QStringLiteral("1.3.2031 12:00 0%")));
    // (3600 + 8100) / (10800 + 10800) = 11700 / 21600, about 54%.
    QVERIFY(drawn.texts.contains(QStringLiteral("54%")));  // the day's mean

    // Stacked bars: twice the money, twice the height; a pay-back hangs below the line.
    const QXmlStreamAttributes ten =
        drawn.titled.at(QStringLiteral("10:00: Time 10.00\u00a0E<U>R"));
    const QXmlStreamAttributes twenty =
        drawn.titled.at(QStringLiteral("11:00: Time 20.00\u00a0E<U>R"));
    const QXmlStreamAttributes back =
        drawn.titled.at(QStringLiteral("11:00: Accounts -5.00\u00a0E<U>R"));
    // 20.00 of time against 10.00 gives exactly twice the height.
    QCOMPARE(attribute(twenty, "height"), 2 * attribute(ten, "height"));
    // At 11:00 time is the only positive amount, so its bottom edge is the zero line; the -5.00
    // bar starts there and hangs down.
    QCOMPARE(attribute(back, "y"), attribute(twenty, "y") + attribute(twenty, "height"));
    // 5.00 is half of 10.00, so the bar is half the 10:00 height.
    QCOMPARE(attribute(back, "height"), attribute(ten, "height") / 2);

    // Idle computers are listed too, greyed.
    QVERIFY(html.contains("fill=\"#888888\">13</text>"));
    QVERIFY(html.contains("fill=\"#000000\">11</text>"));
}

void TestReportCharts::emptyPeriodSaysSo() {
    const Drawn drawn = read(drawReportCharts(ReportChartData(), texts(), "EUR"));
    QCOMPARE(drawn.pictures, 0);
    // An empty period draws no svg; each of the four pictures shows the "none" text instead.
    QCOMPARE(drawn.texts.count(QStringLiteral("Nothing here")), 4);
}

QTEST_GUILESS_MAIN(TestReportCharts)
#include "tst_reportcharts.moc"
