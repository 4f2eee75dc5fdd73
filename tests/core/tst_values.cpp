// The texts and numbers that cross the line between the operator, the program and the database.
#include "base/ValueText.h"
#include "base/zkcommon.h"
#include "gateway/ProcCall.h"

#include <QtTest>

using namespace zk;

class TestValues : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void classicTextOfEveryValueKind();
    void boundCallNeverCarriesValuesInItsText();
    void dateTimeForm_data();
    void dateTimeForm();
    void moneyForm_data();
    void moneyForm();
    void monthOutsideTheYear();
    void parseMoney_data();
    void parseMoney();
    void sanitizeText_data();
    void sanitizeText();
    void integerConversions();
    void dateArithmetic();
};

void TestValues::classicTextOfEveryValueKind() {
    // One call carries every value kind. classicText writes the name, then each parameter as
    // @name=value, joined with ", ". In it the boolean becomes 1, money uses a point, the date is
    // quoted in day-month-year form without its 750 ms, text gets an N prefix, and plainText
    // doubles its single quote.
    const ProcCall call =
        ProcCall(QStringLiteral("SessionsGo"))
            .integer(QStringLiteral("idClients"), 0)
            .boolean(QStringLiteral("autostop"), true)
            .money(QStringLiteral("summa"), 12.5)
            .dateTime(QStringLiteral("now"), TDateTime::encode(2004, 1, 5, 9, 7, 3, 750))
            .text(QStringLiteral("key"), QStringLiteral("ClubName"))
            .plainText(QStringLiteral("login"), QStringLiteral("o'neil"));
    QCOMPARE(call.classicText(),
             QStringLiteral("SessionsGo @idClients=0, @autostop=1, @summa=12.5, "
                            "@now='5 jan 2004 9:7:3', @key=N'ClubName', @login='o''neil'"));
    // A call with no parameters is written as its name alone.
    QCOMPARE(ProcCall(QStringLiteral("OnInitDatabase")).classicText(),
             QStringLiteral("OnInitDatabase"));
}

void TestValues::boundCallNeverCarriesValuesInItsText() {
    const QString hostile = QStringLiteral("x'); DROP TABLE registry; --\\\"");
    const ProcCall call =
        ProcCall(QStringLiteral("RegistryInsert"))
            .text(QStringLiteral("key"), hostile)
            .text(QStringLiteral("value"), QStringLiteral("Кириллица"))
            .dateTime(QStringLiteral("moment"), TDateTime::encode(2026, 12, 13, 8, 5, 9, 999));
    // The statement quotes the function name and passes each parameter by name, with => and a
    // numbered placeholder and cast, so no value ever appears in the text. The values are bound in
    // order as UTF-8.
    QCOMPARE(call.statement(),
             QStringLiteral("SELECT * FROM \"RegistryInsert\"(\"key\" => $1::text, \"value\" => "
                            "$2::text, \"moment\" => $3::timestamp)"));
    const QVector<QByteArray> values = call.boundValues();
    QCOMPARE(values[0], hostile.toUtf8());
    QCOMPARE(values[1], QStringLiteral("Кириллица").toUtf8());
    // The bound timestamp keeps leading zeros and drops the 999 ms rather than rounding them:
    // 08:05:09.999 is bound as 08:05:09.
    QCOMPARE(values[2], QByteArray("2026-12-13 08:05:09"));
}

void TestValues::dateTimeForm_data() {
    QTest::addColumn<TDateTime>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("no leading zeros, fraction dropped")
        << TDateTime::encode(2004, 1, 5, 9, 7, 3, 750) << QStringLiteral("5 jan 2004 9:7:3");
    QTest::newRow("24-hour clock")
        << TDateTime::encode(2026, 12, 31, 23, 59, 59) << QStringLiteral("31 dec 2026 23:59:59");
    // encode with only a date gives midnight, which is written as 0:0:0.
    QTest::newRow("midnight") << TDateTime::encode(2000, 2, 29)
                              << QStringLiteral("29 feb 2000 0:0:0");
}

void TestValues::dateTimeForm() {
    QFETCH(TDateTime, value);
    QFETCH(QString, text);
    QCOMPARE(FormatProcDateTime(value), text);
}

void TestValues::moneyForm_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("decimal point whatever the locale") << 12.5 << QStringLiteral("12.5");
    QTest::newRow("whole") << 200.0 << QStringLiteral("200");
    QTest::newRow("negative") << -0.25 << QStringLiteral("-0.25");
    // 1/3 prints with 15 significant digits. Large and small values switch to exponent form with a
    // capital E and no plus sign: 1e20 becomes "1E20".
    QTest::newRow("fifteen digits") << 1.0 / 3 << QStringLiteral("0.333333333333333");
    QTest::newRow("large") << 1e20 << QStringLiteral("1E20");
    QTest::newRow("small") << 1.5e-7 << QStringLiteral("1.5E-7");
}

void TestValues::moneyForm() {
    QFETCH(double, value);
    QFETCH(QString, text);
    // The Russian locale uses a decimal comma, so this shows that FormatProcMoney ignores the
    // default locale. The default is set back to C afterwards for the other tests.
    QLocale::setDefault(QLocale(QLocale::Russian));  // a comma system must not matter
    QCOMPARE(FormatProcMoney(value), text);
    QLocale::setDefault(QLocale::c());
}

void TestValues::monthOutsideTheYear() {
    QCOMPARE(MonthName(1), QStringLiteral("jan"));
    QCOMPARE(MonthName(12), QStringLiteral("dec"));
    // A month outside 1..12 gives the marker text instead of failing.
    QCOMPARE(MonthName(0), QStringLiteral("oops!"));
    QCOMPARE(MonthName(13), QStringLiteral("oops!"));
}

void TestValues::parseMoney_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    // Either a comma or a point is taken as the decimal separator, and blanks around the number
    // are trimmed. An empty text, a word, two separators or "inf" all give 0, while an exponent is
    // accepted: "1E3" is 1000.
    QTest::newRow("comma") << QStringLiteral("12,5") << 12.5;
    QTest::newRow("point") << QStringLiteral("12.5") << 12.5;
    QTest::newRow("blanks around") << QStringLiteral(" 7 ") << 7.0;
    QTest::newRow("negative") << QStringLiteral("-3,75") << -3.75;
    QTest::newRow("empty") << QString() << 0.0;
    QTest::newRow("word") << QStringLiteral("abc") << 0.0;
    QTest::newRow("two separators") << QStringLiteral("1,234.5") << 0.0;
    QTest::newRow("not finite") << QStringLiteral("inf") << 0.0;
    QTest::newRow("exponent") << QStringLiteral("1E3") << 1000.0;
}

void TestValues::parseMoney() {
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(ParseMoney(text), value);
}

void TestValues::sanitizeText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("clean");
    // Latin letters, digits, blanks, "_", "-" and "." are kept. Cyrillic А–я is kept, but Ё and ё
    // are not.
    QTest::newRow("kept") << QStringLiteral("Disk C_2 - ok.") << QStringLiteral("Disk C_2 - ok.");
    QTest::newRow("Cyrillic А–я kept")
        << QStringLiteral("Ремонт АЯая") << QStringLiteral("Ремонт АЯая");
    QTest::newRow("Ё and ё replaced") << QStringLiteral("Ёлка ёж") << QStringLiteral("*лка *ж");
    // The quote, both double quotes, the tab, the backslash and the semicolon each become one
    // star: "it's \"x\"\t\\;" gives "it*s *x****".
    QTest::newRow("quotes and controls")
        << QStringLiteral("it's \"x\"\t\\;") << QStringLiteral("it*s *x****");
    // The emoji is a surrogate pair of two UTF-16 units, yet it becomes a single star.
    QTest::newRow("one star per character beyond the BMP")
        << QStringLiteral("a😀b") << QStringLiteral("a*b");
}

void TestValues::sanitizeText() {
    QFETCH(QString, text);
    QFETCH(QString, clean);
    QCOMPARE(SanitizeText(text), clean);
}

void TestValues::integerConversions() {
    QCOMPARE(integerOr(QStringLiteral("500"), 0), 500);
    QCOMPARE(integerOr(QStringLiteral("abc"), 45), 45);
    // 99999999999 is beyond the 32-bit int range of 2147483647, so the fallback 10 is returned.
    QCOMPARE(integerOr(QStringLiteral("99999999999"), 10), 10);
    QCOMPARE(lowBitsOfInteger(QStringLiteral("1048576"), "k"), 1048576u);
    // Only the low 32 bits are kept: 4294967297 is 2^32 + 1, giving 1, and -1 gives all ones. Text
    // that is not a whole number, such as "1MB", throws invalid_argument instead of taking a
    // fallback.
    QCOMPARE(lowBitsOfInteger(QStringLiteral("4294967297"), "k"), 1u);
    QCOMPARE(lowBitsOfInteger(QStringLiteral("-1"), "k"), 0xFFFFFFFFu);
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, lowBitsOfInteger(QStringLiteral("1MB"), "k"));
}

void TestValues::dateArithmetic() {
    const TDateTime monday = TDateTime::encode(2026, 12, 14, 18, 30);
    // Monday is day 1, and adding 6 (whole days) reaches day 7, so days of the week count 1 to 7
    // starting from Monday.
    QCOMPARE(monday.dayOfWeek(), 1);
    QCOMPARE((monday + 6).dayOfWeek(), 7);
    QCOMPARE(monday.dateOnly(), TDateTime::encode(2026, 12, 14));
    // timeOfDay is the fraction of a day. Multiplied by 1440 minutes it gives 18·60 + 30 = 1110.
    QCOMPARE(qRound(monday.timeOfDay() * 1440), 18 * 60 + 30);
    // Day zero is 30 December 1899.
    QCOMPARE(TDateTime::encode(1899, 12, 30).value, 0.0);
    QCOMPARE(TDateTime::fromQDateTime(monday.toQDateTime()), monday);
    // a start is priced from the whole second the database keeps
    QCOMPARE(TDateTime::encode(2026, 12, 14, 18, 30, 59, 999).wholeSecond(),
             TDateTime::encode(2026, 12, 14, 18, 30, 59));
    QCOMPARE(monday.wholeSecond(), monday);
}

QTEST_GUILESS_MAIN(TestValues)
#include "tst_values.moc"
