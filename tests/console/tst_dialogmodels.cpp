// The small dialogs' rules without their windows: the sum added to a session against the club's
// limits, the pages charged by hand and their price, and the reason a long repair needs.
#include "console/CompAddModel.h"
#include "console/ManualPrintModel.h"
#include "console/RemontReasonRule.h"
#include "options/TOptions.h"
#include "support/TestLanguage.h"

#include <QtTest>

using namespace zk;

class TestDialogModels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(test::loadTestLanguage()); }
    void addedSumWithinTheLimits_data();
    void addedSumWithinTheLimits();
    void manualPrintPagesAndPrice_data();
    void manualPrintPagesAndPrice();
    void longRepairReason_data();
    void longRepairReason();
};

void TestDialogModels::addedSumWithinTheLimits_data() {
    // Each row gives the text typed, the sum it reads as, and whether that sum is taken.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("sum");
    QTest::addColumn<bool>("taken");
    QTest::newRow("the least") << "1" << 1.0 << true;
    QTest::newRow("the most") << "100" << 100.0 << true;
    // A comma is read as the decimal point.
    QTest::newRow("a comma") << "12,5" << 12.5 << true;
    QTest::newRow("below the least") << "0.99" << 0.99 << false;
    QTest::newRow("above the most") << "100.01" << 100.01 << false;
    // The text is a floating-point product printed with 17 significant digits; it must still read
    // as 100 and fall within the limit.
    QTest::newRow("the most as a sum of tenths")
        << QString::number(0.1 * 1000, 'g', 17) << 100.0 << true;
    // Empty or non-numeric text reads as 0 and is refused.
    QTest::newRow("nothing typed") << "" << 0.0 << false;
    QTest::newRow("no number") << "lots" << 0.0 << false;
}

void TestDialogModels::addedSumWithinTheLimits() {
    QFETCH(QString, typed);
    QFETCH(double, sum);
    QFETCH(bool, taken);
    TOptions options;
    // Limits of 1 and 100, both inclusive.
    options.AddMoneyMinimum = 1;
    options.AddMoneyMaximum = 100;
    CompAddModel model(options);
    model.setTyped(typed);
    QCOMPARE(model.sum(), sum);
    QCOMPARE(model.refusal().isEmpty(), taken);
    if (!taken) {
        // Any refusal names both limits: the least inside the text and the most at its end.
        QVERIFY(model.refusal().contains(QStringLiteral(" 1 ")));
        QVERIFY(model.refusal().endsWith(QStringLiteral(" 100")));
    }
}

// Each row gives the pages asked for, the pages kept, and the price text.
void TestDialogModels::manualPrintPagesAndPrice_data() {
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("price");
    QTest::newRow("one page") << 1 << 1 << "2.5";
    QTest::newRow("three pages") << 3 << 3 << "7.5";
    // Pages are held between 1 and 100. Zero or less becomes 1, and 1000 becomes 100.
    QTest::newRow("no pages is one") << 0 << 1 << "2.5";
    QTest::newRow("minus is one") << -4 << 1 << "2.5";
    // The price is pages times 2.5, printed without trailing zeros: 100 pages give "250".
    QTest::newRow("above the range is its top") << 1000 << 100 << "250";
}

void TestDialogModels::manualPrintPagesAndPrice() {
    QFETCH(int, asked);
    QFETCH(int, pages);
    QFETCH(QString, price);
    TOptions options;
    options.DefaultPrinterPrice = 2.5;
    ManualPrintModel model(options);
    model.setPages(asked);
    QCOMPARE(model.pages(), pages);
    QCOMPARE(model.priceText(), price);
}

void TestDialogModels::longRepairReason_data() {
    // Each row gives a repair reason and whether it is accepted.
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("accepted");
    // Five characters pass and four do not. Any single or double quote is refused.
    QTest::newRow("five letters") << "fan!!" << true;
    QTest::newRow("four letters") << "fan!" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("a single quote") << "it's broken" << false;
    QTest::newRow("a double quote") << "the \"fan\" died" << false;
    // Letters outside ASCII count as characters too.
    QTest::newRow("Cyrillic") << "сгорел блок" << true;
}

void TestDialogModels::longRepairReason() {
    QFETCH(QString, reason);
    QFETCH(bool, accepted);
    QCOMPARE(remontReasonAccepted(reason), accepted);
}

QTEST_GUILESS_MAIN(TestDialogModels)
#include "tst_dialogmodels.moc"
