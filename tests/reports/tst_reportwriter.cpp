// The report document: every value text by its column's type, names and values escaped so that
// no text in the database breaks the document, the layout of sections, and the page made of it.
#include "lang/ZKlangutils.h"
#include "reports/ColumnSums.h"
#include "reports/ReportDocument.h"
#include "reports/ReportPage.h"
#include "reports/ResultBuilder.h"
#include "reports/XmlText.h"
#include "support/TestLanguage.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zk;
using namespace Qt::StringLiterals;
using zk::test::OneRowResult;

namespace {

// Column type codes handed to DbColumn. The writer picks the text of a value by its column's code,
// so each valueTextByType row pairs one of these with a raw cell and the attribute text it must
// become.
enum : unsigned int {
    kBool = 16,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kFloat4 = 700,
    kFloat8 = 701,
    kVarchar = 1043,
    kDate = 1082,
    kTimestamp = 1114,
    kNumeric = 1700
};

// The currency column. A general section must carry it, as generalWithoutCurrencyIsRefused shows,
// and the value it has in the first row is copied into the PERIOD element: "€" in
// columnNamesBecomeValidDistinctAttributes, and an empty string when there are no rows.
const DbColumn kCurrency{QStringLiteral("currency"), kText};

// The operator name holds an apostrophe, double quotes and markup, so every document written here
// also checks the escaping of heading values. The layout test expects it back as O'Brien
// &quot;&lt;&amp;&gt;&quot;, with the apostrophe left alone because PERIOD's attributes are
// double-quoted.
ReportHeading heading() {
    return {QStringLiteral("1 Mar 2031"),    QStringLiteral("08:00:00"),
            QStringLiteral("2 Mar 2031"),    QStringLiteral("08:00:00"),
            QStringLiteral("All computers"), QStringLiteral("O'Brien \"<&>\"")};
}

// A document of one general section with the given columns and rows, and an empty log.
QByteArray documentOf(const QVector<DbColumn>& columns,
                      const QVector<QVector<OneRowResult::Cell>>& rows) {
    // An in-memory device, so the tests can compare and parse the exact bytes written.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    // The C locale keeps dates and numbers independent of the locale of the machine that runs the
    // tests.
    ReportDocument document(out, heading(), QLocale::c());
    // Every section goes through the same order of calls: beginSection, then columns, then any
    // rows, then endSection. finish comes once after the last section.
    document.beginSection("GENERALREPORT");
    document.columns(columns);
    for (const auto& cells : rows) {
        // The cells are given in the order of the columns. A cell of std::nullopt stands for a
        // database NULL.
        const OneRowResult row(columns, cells);
        document.row(row.view());
    }
    document.endSection();
    // The log section has no columns at all, yet it is still written with an empty FIELDS list, as
    // the layout test expects.
    document.beginSection("LOGREPORT");
    document.columns({});
    document.endSection();
    // finish writes the closing DATAPACKET tag, without which the buffer would not parse as XML.
    document.finish();
    return out.data();
}

// Deleter for the unique_ptr below, so a parsed tree is freed even when a QVERIFY leaves the test
// early.
struct XmlDocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XmlDoc = std::unique_ptr<xmlDoc, XmlDocFree>;

// A null result means the text is not well-formed XML. NONET keeps libxml2 from fetching anything
// over the network, and NOERROR and NOWARNING keep it from printing to stderr for the documents
// that are meant to fail.
XmlDoc parsed(const QByteArray& text) {
    return XmlDoc(xmlReadMemory(text.constData(), int(text.size()), "zkreport.xml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

// The attributes of the first ROW element, as a parser reads them back.
QVector<std::pair<QString, QString>> firstRowAttributes(xmlDoc* doc) {
    // Stays empty when the document has no ROW element, so a missing row shows up as a size
    // mismatch rather than a crash.
    QVector<std::pair<QString, QString>> attributes;
    // Depth-first over siblings and their children. std::function is needed because a lambda
    // cannot otherwise call itself.
    std::function<xmlNode*(xmlNode*)> findRow = [&](xmlNode* node) -> xmlNode* {
        for (; node; node = node->next) {
            if (node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, BAD_CAST "ROW")) {
                return node;
            }
            if (xmlNode* found = findRow(node->children)) {
                return found;
            }
        }
        return nullptr;
    };
    // A document without a root gives null here. findRow then returns null at once, and the loop
    // below adds nothing.
    xmlNode* row = findRow(xmlDocGetRootElement(doc));
    for (xmlAttr* a = row ? row->properties : nullptr; a; a = a->next) {
        // The content of the attribute's text child comes back with every entity and character
        // reference resolved, which is how a reading program sees the value. The buffer is
        // allocated by libxml2 and released just below.
        xmlChar* value = xmlNodeGetContent(a->children);
        attributes.append({QString::fromUtf8(reinterpret_cast<const char*>(a->name)),
                           QString::fromUtf8(reinterpret_cast<const char*>(value))});
        xmlFree(value);
    }
    return attributes;
}

}  // namespace

// Lets QTest carry a cell, which may be std::nullopt for NULL, as a data column.
Q_DECLARE_METATYPE(OneRowResult::Cell)

class TestReportWriter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Translate and the style sheets it yields depend on the language table, so it must be loaded
    // before any test.
    void initTestCase() { QVERIFY(zk::test::loadTestLanguage()); }
    void valueTextByType_data();
    void valueTextByType();
    void hostileTextReadsBackUnchanged_data();
    void hostileTextReadsBackUnchanged();
    void emptyResultKeepsItsFieldsAndTheLayout();
    void columnNamesBecomeValidDistinctAttributes();
    void generalWithoutCurrencyIsRefused();
    void fullDiskIsReported();
    void unwritableFolderIsReported();
    void pageShowsTheReportThroughTheStyleSheets_data();
    void pageShowsTheReportThroughTheStyleSheets();
    void numbersReadAsXPathReadsThem_data();
    void numbersReadAsXPathReadsThem();
    void slicedPageIsTheWholePage_data();
    void slicedPageIsTheWholePage();
    void brokenStyleSheetMakesNoPage();
};

void TestReportWriter::valueTextByType_data() {
    QTest::addColumn<unsigned int>("type");
    QTest::addColumn<OneRowResult::Cell>("cell");
    QTest::addColumn<QByteArray>("written");

    using Cell = OneRowResult::Cell;
    // Adds one data row: the row's name, the column type, the raw cell as the database gives it,
    // and the exact attribute text expected.
    const auto row = [](const char* name, unsigned int type, Cell cell, const char* written) {
        QTest::newRow(name) << type << cell << QByteArray(written);
    };
    row("integer", kInt4, "42", "42");
    row("small integer", kInt2, "-7", "-7");
    row("big integer", kInt8, "-9000000000", "-9000000000");
    // Numerics get two decimals, rounded half away from zero: 12.345 becomes 12.35 and -1.005
    // becomes -1.01. Neither is exact in a double, and the eighteen-digit row below keeps every
    // digit, so the rounding is done on the decimal text itself.
    row("numeric rounds the third decimal up", kNumeric, "12.345", "12.35");
    row("numeric rounds down below a half", kNumeric, "12.3449", "12.34");
    row("numeric rounds away from zero", kNumeric, "-1.005", "-1.01");
    // The carry runs through every digit: 999.995 rounds up to 1000.00.
    row("numeric carries into the whole part", kNumeric, "999.995", "1000.00");
    // A negative value that rounds to zero is written without its minus sign: -0.004 becomes 0.00.
    row("numeric that rounds to zero has no sign", kNumeric, "-0.004", "0.00");
    row("numeric whole", kNumeric, "7", "7.00");
    row("numeric of four places", kNumeric, "10.5000", "10.50");
    row("numeric beyond a double", kNumeric, "123456789012345678.125", "123456789012345678.13");
    // A numeric NaN has no money value and is written as an empty attribute.
    row("numeric NaN", kNumeric, "NaN", "");
    // Single-precision floats also get two decimals, and exponent form is expanded: 1.5e+06
    // becomes 1500000.00.
    row("single", kFloat4, "1.5", "1.50");
    row("single with exponent", kFloat4, "1.5e+06", "1500000.00");
    row("double is left empty", kFloat8, "2.5", "");
    // Booleans arrive as t or f and are written as 1 or 0.
    row("true", kBool, "t", "1");
    row("false", kBool, "f", "0");
    row("text", kText, "Tea", "Tea");
    row("varchar", kVarchar, "v", "v");
    // Double quotes, <, > and & are escaped. The apostrophe stays, since every attribute is
    // enclosed in double quotes.
    row("markup", kText, "say \"hi\" <b> & 'x'", "say &quot;hi&quot; &lt;b&gt; &amp; 'x'");
    // Tab, CR and LF are written as character references. A parser turns literal ones inside an
    // attribute value into spaces, so only references read back as the original characters.
    row("line breaks and tabs", kText, "a\tb\r\nc", "a&#9;b&#13;&#10;c");
    // C0 control characters other than tab, CR and LF cannot appear in XML 1.0, so they are left
    // out. 0x7F is allowed and kept.
    row("control characters left out", kText,
        "a\x01"
        "b\x1f"
        "c\x7f",
        "abc\x7f");
    // Noncharacters, which XML does not allow, are dropped. The last character, which XML allows,
    // stays.
    row("noncharacters left out", kText, "x\xEF\xBF\xBEy\xEF\xBF\xBFz\xEF\xBF\xBD",
        "xyz\xEF\xBF\xBD");
    row("Cyrillic and emoji", kText, "Чай ☕ 🍰", "Чай ☕ 🍰");
    // Time stamps become day, short month name, year and time in the C locale. At midnight the
    // time is left out, a fraction of a second is cut off without rounding, and infinity gives an
    // empty attribute.
    row("time stamp", kTimestamp, "2031-03-01 10:05:07", "1 Mar 2031 10:05:07");
    row("time stamp at midnight", kTimestamp, "2031-03-01 00:00:00", "1 Mar 2031");
    row("time stamp with a fraction", kTimestamp, "2031-03-01 10:05:07.25", "1 Mar 2031 10:05:07");
    row("time stamp at infinity", kTimestamp, "infinity", "");
    row("date is left empty", kDate, "2031-03-01", "");
    // A NULL gives an empty attribute whatever the column's type, but the attribute is still
    // written.
    row("NULL integer", kInt4, std::nullopt, "");
    row("NULL numeric", kNumeric, std::nullopt, "");
    row("NULL time stamp", kTimestamp, std::nullopt, "");
}

void TestReportWriter::valueTextByType() {
    QFETCH(unsigned int, type);
    QFETCH(OneRowResult::Cell, cell);
    QFETCH(QByteArray, written);
    // The value goes into a column named v after the currency column, whose cell is "$".
    const QByteArray document =
        documentOf({kCurrency, {QStringLiteral("v"), type}}, {{QByteArray("$"), cell}});
    // The exact ROW line is checked: four spaces of indent, a space before the slash, and CRLF at
    // the end. On failure the whole document is printed. The parse below checks that the escaped
    // text is also well-formed.
    QVERIFY2(document.contains(QByteArray("    <ROW currency=\"$\" v=\"" + written + "\" />\r\n")),
             document.constData());
    QVERIFY(parsed(document));
}

void TestReportWriter::hostileTextReadsBackUnchanged_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("readBack");
    // Most cases must read back unchanged; only the control-character case expects a shorter
    // string.
    const auto same = [](const char* name, const QString& text) {
        QTest::newRow(name) << text << text;
    };
    same("quotes", QStringLiteral("it's \"quoted\""));
    // Text that tries to close the row, already-escaped entities, a reference to NUL and a CDATA
    // end must all come back literally. This proves that & itself is escaped rather than passed
    // through.
    same("markup", QStringLiteral("</ROW><ROW x=\"1\"/> &amp; &#0; ]]>"));
    same("line breaks", QStringLiteral("one\ntwo\r\nthree\tfour"));
    same("emoji", QStringLiteral("🍰 Пирог «сладкий»"));
    // Empty text, not NULL: it is written as an empty attribute and reads back as an empty string.
    same("empty", QString());
    // Bell, escape and NUL are dropped, leaving the surrounding text and spaces as they were.
    QTest::newRow("controls") << QStringLiteral("bell\x07 escape\x1b nul") + QChar(0)
                              << QStringLiteral("bell escape nul");
}

void TestReportWriter::hostileTextReadsBackUnchanged() {
    QFETCH(QString, text);
    QFETCH(QString, readBack);
    const XmlDoc doc = parsed(documentOf({kCurrency, {QStringLiteral("name"), kText}},
                                         {{QByteArray("$"), text.toUtf8()}}));
    QVERIFY(doc);
    const auto attributes = firstRowAttributes(doc.get());
    // Exactly the currency and name attributes are expected. Anything the name text might inject
    // would add more.
    QCOMPARE(attributes.size(), 2);
    QCOMPARE(attributes[1].second, readBack);
}

void TestReportWriter::emptyResultKeepsItsFieldsAndTheLayout() {
    // No rows, and the currency column comes second. This shows that currency need not be first,
    // and that with no rows the PERIOD currency is empty.
    const QByteArray document = documentOf({{QStringLiteral("section"), kText}, kCurrency}, {});
    const QByteArray expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
        "<?xml-stylesheet type=\"text/xsl\" href=\"zkreport.xsl\"?>\r\n"
        "<DATAPACKET Version=\"2.0\">\r\n"
        "\r\n"
        "<PERIOD startdate = \"1 Mar 2031\" starttime = \"08:00:00\" enddate = \"2 Mar 2031\" "
        "endtime = \"08:00:00\" computer = \"All computers\" "
        "operator = \"O'Brien &quot;&lt;&amp;&gt;&quot;\" currency = \"\" />\r\n"
        "<GENERALREPORT>\r\n"
        "  <METADATA>\r\n"
        "    <TITLE name = \"\" />\r\n"
        "    <FIELDS>\r\n"
        "      <FIELD attrname=\"section\"/>\r\n"
        "      <FIELD attrname=\"currency\"/>\r\n"
        "    </FIELDS>\r\n"
        "    <PARAMS DEFAULT_ORDER=\"1 2\" PRIMARY_KEY=\"1 2\" LCID=\"1033\"/>\r\n"
        "  </METADATA>\r\n"
        "  <ROWDATA>\r\n"
        "  </ROWDATA>\r\n"
        "</GENERALREPORT>\r\n"
        "<LOGREPORT>\r\n"
        "  <METADATA>\r\n"
        "    <TITLE name = \"\" />\r\n"
        "    <FIELDS>\r\n"
        "    </FIELDS>\r\n"
        "    <PARAMS DEFAULT_ORDER=\"1 2\" PRIMARY_KEY=\"1 2\" LCID=\"1033\"/>\r\n"
        "  </METADATA>\r\n"
        "  <ROWDATA>\r\n"
        "  </ROWDATA>\r\n"
        "</LOGREPORT>\r\n"
        "</DATAPACKET>\r\n";
    // The comparison is byte for byte: the spaces around "=" in PERIOD and TITLE, the fixed PARAMS
    // line, the empty line after DATAPACKET and the CRLF endings all count. Any change in spacing
    // fails here.
    QCOMPARE(document, expected);
    QVERIFY(parsed(document));
}

void TestReportWriter::columnNamesBecomeValidDistinctAttributes() {
    // Names that collide or are not valid XML names. Attribute names are lowercased. A space
    // becomes "_". A leading digit gets "_" put in front. A name clashing with an earlier one gets
    // "_2". Each character not allowed in a name becomes "_", so "Wörd<&>\"" turns into
    // "wörd____", with ö kept.
    const QVector<DbColumn> columns{kCurrency,
                                    {QStringLiteral("Computer"), kInt4},
                                    {QStringLiteral("a b"), kInt4},
                                    {QStringLiteral("1st"), kInt4},
                                    {QStringLiteral("Sum"), kInt4},
                                    {QStringLiteral("sum"), kInt4},
                                    {QStringLiteral("Wörd<&>\""), kInt4}};
    const QByteArray document =
        documentOf(columns, {{QByteArray("€"), "1", "2", "3", "4", "5", "6"}});
    // FIELD keeps the column's own name, only escaped, while ROW attributes use the rewritten
    // names.
    QVERIFY(document.contains("<FIELD attrname=\"Computer\"/>"));
    QVERIFY(document.contains("<FIELD attrname=\"Wörd&lt;&amp;&gt;&quot;\"/>"));
    QVERIFY(document.contains("currency = \"€\" />"));
    const XmlDoc doc = parsed(document);
    QVERIFY(doc);
    const QVector<std::pair<QString, QString>> expected{
        {QStringLiteral("currency"), QStringLiteral("€")},
        {QStringLiteral("computer"), QStringLiteral("1")},
        {QStringLiteral("a_b"), QStringLiteral("2")},
        {QStringLiteral("_1st"), QStringLiteral("3")},
        {QStringLiteral("sum"), QStringLiteral("4")},
        {QStringLiteral("sum_2"), QStringLiteral("5")},
        {QStringLiteral("wörd____"), QStringLiteral("6")}};
    QCOMPARE(firstRowAttributes(doc.get()), expected);
}

void TestReportWriter::generalWithoutCurrencyIsRefused() {
    // A general section without a currency column throws ReportError whether or not any rows
    // follow.
    QVERIFY_THROWS_EXCEPTION(ReportError, documentOf({{QStringLiteral("x"), kInt4}}, {}));
    QVERIFY_THROWS_EXCEPTION(ReportError,
                             documentOf({{QStringLiteral("x"), kInt4}}, {{QByteArray("1")}}));
}

void TestReportWriter::fullDiskIsReported() {
    // Every write to /dev/full fails for lack of space. Opening it unbuffered stops QFile from
    // holding the bytes back, so a failed write shows up in the writer's own calls.
    QFile full(QStringLiteral("/dev/full"));
    QVERIFY(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    ReportDocument document(full, heading(), QLocale::c());
    document.beginSection("GENERALREPORT");
    const QVector<DbColumn> columns{kCurrency, {QStringLiteral("text"), kText}};
    document.columns(columns);
    // A row of about a kilobyte written a thousand times. Whatever the writer buffers, it must hit
    // the device and report the failure as ReportError before finish returns.
    const OneRowResult row(columns, {QByteArray("$"), QByteArray(1000, 'x')});
    QVERIFY_THROWS_EXCEPTION(ReportError, {
        for (int i = 0; i < 1000; ++i) {
            document.row(row.view());
        }
        document.endSection();
        document.finish();
    });
}

void TestReportWriter::unwritableFolderIsReported() {
    QTemporaryDir dir;
    // An ordinary file that the report folder is then placed under.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A folder that is a file cannot be made, whoever runs the test.
    const ReportFiles files(blocker.fileName() + QStringLiteral("/Zelkar3"));
    // Neither making the folder nor writing a file inside it can succeed. Both failures surface as
    // ReportError rather than being ignored.
    QVERIFY_THROWS_EXCEPTION(ReportError, files.makeFolder());
    QVERIFY_THROWS_EXCEPTION(ReportError, writeFileWhole(files.document, "<x/>"));
    // A failed whole-file write leaves no file behind.
    QVERIFY(!QFile::exists(files.document));
}

void TestReportWriter::pageShowsTheReportThroughTheStyleSheets_data() {
    // Each case gives the language, the translation key holding the style sheet, a text that must
    // appear on the page, and whether sold goods are listed.
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<bool>("details");
    QTest::newRow("English with details")
        << int(Language::English) << QStringLiteral("repXSLDetails")
        << QStringLiteral("Goods and services sold") << true;
    QTest::newRow("English plain") << int(Language::English) << QStringLiteral("repXSL")
                                   << QStringLiteral("Total cash") << false;
    QTest::newRow("Russian with details")
        << int(Language::Russian) << QStringLiteral("repXSLDetails")
        << QStringLiteral("Итого наличных") << true;
    QTest::newRow("Russian plain") << int(Language::Russian) << QStringLiteral("repXSL")
                                   << QStringLiteral("По операторам") << false;
}

void TestReportWriter::pageShowsTheReportThroughTheStyleSheets() {
    QFETCH(int, language);
    QFETCH(QString, sheet);
    QFETCH(QString, heading);
    QFETCH(bool, details);
    // The language is global state, switched back to English at the end so later tests translate
    // as before.
    languageTable().setLanguage(Language(language));
    QTemporaryDir dir;
    const ReportFiles files(dir.path());
    // The style sheet is the translated text under the sheet key, written where ReportPage reads
    // it from.
    writeFileWhole(files.styleSheet, Translate(sheet).toUtf8());

    QFile out(files.document);
    QVERIFY(out.open(QIODevice::WriteOnly));
    {
        ReportPage page(files);
        // Given the page, the document feeds it while writing, so the page is drawn from the same
        // rows.
        ReportDocument document(out, ::heading(), QLocale::c(), &page);
        const QVector<DbColumn> general{
            {QStringLiteral("section"), kText},  {QStringLiteral("name"), kText},
            {QStringLiteral("count"), kInt8},    {QStringLiteral("minutes"), kInt8},
            {QStringLiteral("summa"), kNumeric}, kCurrency};
        document.beginSection("GENERALREPORT");
        document.columns(general);
        for (const QVector<OneRowResult::Cell>& cells : QVector<QVector<OneRowResult::Cell>>{
                 {"income", "total", "9", std::nullopt, "79.5000", "EUR"},
                 {"operator", "<script>alert(1)</script>", "4", std::nullopt, "67", "EUR"}}) {
            const OneRowResult row(general, cells);
            document.row(row.view());
        }
        document.endSection();
        const QVector<DbColumn> goods{{QStringLiteral("name"), kText},
                                      {QStringLiteral("price"), kNumeric},
                                      {QStringLiteral("count"), kInt8},
                                      {QStringLiteral("summa"), kNumeric}};
        document.beginSection("SERVICESREPORT");
        document.columns(goods);
        const OneRowResult sale(goods, {"Tea <&> \"hot\"", "1.5", "3", "4.5"});
        document.row(sale.view());
        document.endSection();
        // The document is finished before the page, the order every page test here uses.
        document.finish();
        page.finish();
    }
    out.close();

    QFile pageFile(files.page);
    QVERIFY(pageFile.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(pageFile.readAll());
    QVERIFY2(page.contains(heading), qPrintable(page));
    QVERIFY(page.contains(QStringLiteral("79.50")));
    QVERIFY(page.contains(QStringLiteral("EUR")));
    // On the page the heading's operator is element text: < & > are escaped there but the quotes
    // are not.
    QVERIFY(page.contains(QStringLiteral("O'Brien \"&lt;&amp;&gt;\"")));
    QVERIFY(page.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt;")));
    // No raw script tag anywhere on the page, so no row text is emitted as markup.
    QVERIFY(!page.contains(QStringLiteral("<script")));
    // The goods line appears only under the details sheet, and its quotes stay unescaped as
    // element text.
    QCOMPARE(page.contains(QStringLiteral("Tea &lt;&amp;&gt; \"hot\"")), details);
    // No xsl: prefix may remain, so the whole sheet has been applied rather than copied through.
    QVERIFY(!page.contains(QStringLiteral("xsl:")));
    languageTable().setLanguage(Language::English);
}

void TestReportWriter::numbersReadAsXPathReadsThem_data() {
    QTest::addColumn<QByteArray>("text");
    // NaN is a sentinel here, since QTest has no optional column.
    QTest::addColumn<double>("number");  // NaN: no number
    const double none = qQNaN();
    // These rows follow XPath 1.0's number(): optional blanks around an optional minus and digits
    // with at most one point, where either side of the point may be empty but not both. Plus
    // signs, exponents, commas, inf and hex are no numbers.
    QTest::newRow("whole") << QByteArray("12") << 12.0;
    QTest::newRow("blanks and minus") << QByteArray(" -1.5\n") << -1.5;
    QTest::newRow("leading point") << QByteArray(".5") << 0.5;
    QTest::newRow("trailing point") << QByteArray("5.") << 5.0;
    QTest::newRow("minus and leading point") << QByteArray("-.25") << -0.25;
    QTest::newRow("leading zeros") << QByteArray("007") << 7.0;
    QTest::newRow("empty") << QByteArray("") << none;
    QTest::newRow("blank") << QByteArray(" ") << none;
    QTest::newRow("minus alone") << QByteArray("-") << none;
    QTest::newRow("point alone") << QByteArray(".") << none;
    QTest::newRow("exponent") << QByteArray("1e5") << none;
    QTest::newRow("plus") << QByteArray("+1") << none;
    QTest::newRow("two points") << QByteArray("1.2.3") << none;
    QTest::newRow("decimal comma") << QByteArray("12,5") << none;
    QTest::newRow("infinity") << QByteArray("inf") << none;
    QTest::newRow("hexadecimal") << QByteArray("0x10") << none;
}

// The totals of a page drawn in slices rest on this reading, in whatever locale the desk runs.
void TestReportWriter::numbersReadAsXPathReadsThem() {
    QFETCH(QByteArray, text);
    QFETCH(double, number);
    // Built from data and size so the empty case is a valid empty view.
    const std::optional<double> read = xpathNumber(std::string_view(text.constData(), text.size()));
    // NaN never compares equal, so a no-number case checks only that nothing was read.
    if (qIsNaN(number)) {
        QVERIFY(!read);
    } else {
        QVERIFY(read);
        QCOMPARE(*read, number);
    }
}

void TestReportWriter::slicedPageIsTheWholePage_data() {
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("sheet");
    QTest::newRow("English with details") << int(Language::English) << u"repXSLDetails"_s;
    QTest::newRow("Russian with details") << int(Language::Russian) << u"repXSLDetails"_s;
    QTest::newRow("English plain") << int(Language::English) << u"repXSL"_s;
}

// A long section is drawn slice by slice and its totals come from the sums of its rows: the
// page must read as if the whole document had been drawn at once.
void TestReportWriter::slicedPageIsTheWholePage() {
    QFETCH(int, language);
    QFETCH(QString, sheet);
    languageTable().setLanguage(Language(language));
    const QVector<DbColumn> general{{u"section"_s, kText},  {u"name"_s, kText},
                                    {u"count"_s, kInt8},    {u"minutes"_s, kInt8},
                                    {u"summa"_s, kNumeric}, kCurrency};
    const QVector<QVector<OneRowResult::Cell>> generalRows{
        {"income", "time", "2", std::nullopt, "12.5", "EUR"},
        {"income", "total", "9", std::nullopt, "79.5", "EUR"},
        {"computer", "7", "3", "90", "40", "EUR"},
        {"operator", "ann", "4", std::nullopt, "67", "EUR"}};
    const QVector<DbColumn> log{{u"moment"_s, kTimestamp},
                                {u"priority"_s, kInt4},
                                {u"operator"_s, kText},
                                {u"message"_s, kText}};
    const QVector<DbColumn> repairs{{u"computer"_s, kInt4},  {u"start"_s, kTimestamp},
                                    {u"stop"_s, kTimestamp}, {u"minutes"_s, kInt8},
                                    {u"operator"_s, kText},  {u"description"_s, kText}};
    const QVector<DbColumn> goods{
        {u"name"_s, kText}, {u"price"_s, kNumeric}, {u"count"_s, kInt8}, {u"summa"_s, kNumeric}};
    // Draws the same report with a given slice size and returns the page with each line trimmed
    // and blank lines removed. Slices may differ only in how lines are laid out.
    const auto pageWith = [&](int sliceRows) {
        QTemporaryDir dir;
        const ReportFiles files(dir.path());
        writeFileWhole(files.styleSheet, Translate(sheet).toUtf8());
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        // The third argument is the number of rows per slice.
        ReportPage page(files, {}, sliceRows);
        ReportDocument document(out, ::heading(), QLocale::c(), &page);
        const auto section = [&](const char* tag, const QVector<DbColumn>& columns, int rows,
                                 const auto& cells) {
            document.beginSection(tag);
            document.columns(columns);
            for (int i = 0; i < rows; ++i) {
                const OneRowResult row(columns, cells(i));
                document.row(row.view());
            }
            document.endSection();
        };
        // Four general rows, covering the sections income, computer and operator.
        section("GENERALREPORT", general, 4, [&](int i) { return generalRows[i]; });
        section("LOGREPORT", log, 7, [](int i) -> QVector<OneRowResult::Cell> {
            // Seven log entries at 10:00:00 to 10:06:00. Each message mixes markup, entity text
            // and an emoji with its index, so escaping must match in every slice.
            return {"2031-03-01 10:0" + QByteArray::number(i) + ":00", "1", "ann",
                    "bell <b>&amp; 🍰 " + QByteArray::number(i)};
        });
        section("REPAIRREPORT", repairs, 5, [](int i) -> QVector<OneRowResult::Cell> {
            return {QByteArray::number(i + 1),
                    "2031-03-01 09:00:00",
                    "2031-03-01 09:30:00",
                    QByteArray::number(10 * i + 5),
                    "ann",
                    "fan \"loud\""};
        });
        section("SERVICESREPORT", goods, 6, [](int i) -> QVector<OneRowResult::Cell> {
            // The sums come from QByteArray::number's shortest form: 1.25, 2.5, 3.75, 5, 6.25 and
            // 7.5.
            return {"Tea <&> " + QByteArray::number(i), "1.25", QByteArray::number(i + 1),
                    QByteArray::number(1.25 * (i + 1))};
        });
        // A section with four repair columns and no rows must draw the same either way.
        section("UNCONTROLREPORT", repairs.mid(0, 4), 0,
                [](int) { return QVector<OneRowResult::Cell>(); });
        document.finish();
        page.finish();
        QFile written(files.page);
        written.open(QIODevice::ReadOnly);
        // Slices are laid out line by line on their own; the lines themselves must be the same.
        QStringList lines = QString::fromUtf8(written.readAll()).split(u'\n');
        for (QString& line : lines) {
            line = line.trimmed();
        }
        lines.removeAll(QString());
        return lines.join(u'\n');
    };
    // The default slice size is the reference page.
    const QString whole = pageWith(kReportSliceRows);
    // The data's "&amp;" is escaped in the document and then again on the page, so the last log
    // message must appear as &amp;amp;.
    QVERIFY(whole.contains(u"bell &lt;b&gt;&amp;amp; 🍰 6"_s));
    // No zk-rows marker may leak into the finished page.
    QVERIFY(!whole.contains(u"zk-rows"_s));
    // Slices of one, two and three rows split every section with rows into several slices, and
    // each result must equal the reference.
    for (const int sliceRows : {1, 2, 3}) {
        QCOMPARE(pageWith(sliceRows), whole);
    }
    languageTable().setLanguage(Language::English);
}

void TestReportWriter::brokenStyleSheetMakesNoPage() {
    QTemporaryDir dir;
    const ReportFiles files(dir.path());
    // An unterminated stylesheet tag, which no XSLT processor can read.
    writeFileWhole(files.styleSheet, "<xsl:stylesheet version=\"1.0\"");
    // The ReportPage constructor itself throws, and no page file is left.
    QVERIFY_THROWS_EXCEPTION(ReportError, ReportPage{files});
    QVERIFY(!QFile::exists(files.page));
}

QTEST_GUILESS_MAIN(TestReportWriter)
#include "tst_reportwriter.moc"
