// What the selling dialog decides, driven step by step without a window or a database.
#include "console/SidelineSaleModel.h"
#include "lang/ZKlangutils.h"
#include "support/TestLanguage.h"

#include <QtTest>

using namespace zk;
using namespace zk::test;

namespace {

// Two items share code 12 so that "only the first" shows; the database never gives two.
const QVector<TGoods> kCatalogue = {
    {5, QStringLiteral("Tea"), 1.5},
    {12, QStringLiteral("Coffee"), 2.5},
    {12, QStringLiteral("Coffee again"), 3},
    {40, QStringLiteral("Disc"), 0.3},
};

// Steps: "filter TEXT" (no text: the empty filter), "choose ROW", "quantity N".
void run(SidelineSaleModel& model, const QString& script) {
    // Steps are split on semicolons and empty pieces are dropped, so an empty script runs nothing.
    // Each step is trimmed, then split on single spaces into its words.
    for (const QString& step : script.split(u';', Qt::SkipEmptyParts)) {
        const QStringList w = step.trimmed().split(u' ');
        if (w[0] == QLatin1String("filter")) {
            // value(1) gives an empty string when the step has no second word, so a bare "filter"
            // sets the empty filter.
            model.setFilter(w.value(1));
        } else if (w[0] == QLatin1String("choose")) {
            // toInt gives 0 for text that is no number, so "quantity abc" asks for quantity 0.
            model.choose(w[1].toInt());
        } else if (w[0] == QLatin1String("quantity")) {
            model.setQuantity(w[1].toInt());
        } else {
            // QFAIL returns from run, so the remaining steps are not run and the row fails.
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }
}

// Joins the listed names in the model's order with '|'. No rows gives the empty string, which
// matches an empty list column.
QString listed(const SidelineSaleModel& model) {
    QStringList names;
    for (const TGoods& g : model.rows()) {
        names << g.name;
    }
    return names.join(u'|');
}

}  // namespace

class TestSidelineSale : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTestLanguage()); }
    void steps_data();
    void steps();
    void saleIsNotedWithItemQuantityAndTotal();
};

// Each row gives a script, the names then listed, the chosen name, the total text and the refusal.
// steps also expects selling to be enabled exactly when a name is chosen.
void TestSidelineSale::steps_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("chosen");  // the name of the chosen item
    QTest::addColumn<QString>("total");
    // why selling is refused: a language key, with the filter after a colon when it takes one
    QTest::addColumn<QString>("refusal");

    // Turns plain C strings into one data row, so each case takes a single line.
    const auto row = [](const char* name, const char* script, const char* list, const char* chosen,
                        const char* total, const char* refusal) {
        QTest::newRow(name) << QString::fromUtf8(script) << QString::fromUtf8(list)
                            << QString::fromUtf8(chosen) << QString::fromUtf8(total)
                            << QString::fromUtf8(refusal);
    };
    // The whole catalogue in its own order. This is what the empty filter lists.
    const char* all = "Tea|Coffee|Coffee again|Disc";
    row("opened: everything listed, nothing chosen", "", all, "", "", "SidelineNothingChosen");
    // Row 1 is Coffee at 2.5. With the quantity at its starting value of 1, the total reads 2.50
    // $.
    row("a click chooses the row and shows its total", "choose 1", all, "Coffee", "2.50 $", "");
    row("code 12 lists only the first item with it, chosen", "filter 12", "Coffee", "Coffee",
        "2.50 $", "");
    // 3 × 2.5 = 7.5, shown with two decimals as 7.50.
    row("quantity 3 of 2.5 is 7.50", "filter 12; quantity 3", "Coffee", "Coffee", "7.50 $", "");
    // Quantity 4 is set before any filter. Filter 5 then lists and chooses Tea, and 4 × 1.5 =
    // 6.00.
    row("the quantity stays when the filter changes", "quantity 4; filter 5", "Tea", "Tea",
        "6.00 $", "");
    // 3 × 0.3 is not exact in binary floating point, yet the total reads 0.90.
    row("two decimals where the product is not exact", "filter 40; quantity 3", "Disc", "Disc",
        "0.90 $", "");
    // 101 is held at 100, and 100 × 0.3 = 30.00.
    row("quantity above 100 is 100", "filter 40; quantity 101", "Disc", "Disc", "30.00 $", "");
    row("quantity below 1 is 1", "filter 40; quantity 0", "Disc", "Disc", "0.30 $", "");
    // The filter text goes into the refusal as its argument, which the "Key:arg" form of the
    // column expresses.
    row("a code no item has empties the list", "filter 99", "", "", "", "SidelineNoCode:99");
    row("text that is no number matches no code", "filter abc", "", "", "", "SidelineNoCode:abc");
    // choose 3 picks Disc from the full list. filter 99 then lists nothing, so the earlier choice
    // is dropped.
    row("a chosen item hidden by the filter is not sold", "choose 3; filter 99", "", "", "",
        "SidelineNoCode:99");
    row("clearing the filter lists everything and chooses nothing", "filter 12; filter", all, "",
        "", "SidelineNothingChosen");
    // After filter 12 only one row is listed. Row 1 lies past it, so even the automatic choice of
    // Coffee is cleared.
    row("a row that is not listed chooses nothing", "filter 12; choose 1", "Coffee", "", "",
        "SidelineNothingChosen");
}

void TestSidelineSale::steps() {
    QFETCH(QString, script);
    QFETCH(QString, list);
    QFETCH(QString, chosen);
    QFETCH(QString, total);
    QFETCH(QString, refusal);
    SidelineSaleModel model(kCatalogue, QStringLiteral("$"));
    run(model, script);
    QCOMPARE(listed(model), list);
    // A negative chosenRow means nothing is chosen, and it compares as the empty name.
    QCOMPARE(model.chosenRow() < 0 ? QString() : model.rows()[model.chosenRow()].name, chosen);
    QCOMPARE(model.totalText(), total);
    QCOMPARE(model.sellEnabled(), !chosen.isEmpty());
    const QStringList key = refusal.split(u':');
    // "SidelineNoCode:99" becomes Translate("SidelineNoCode").arg("99"). A key without a colon is
    // only translated, and an empty column expects no refusal.
    const QString expected = refusal.isEmpty() ? QString()
                             : key.size() > 1  ? Translate(key[0]).arg(key[1])
                                               : Translate(key[0]);
    QCOMPARE(model.refusal(), expected);
    // Both sides go through Translate, so a key absent from the language file would still compare
    // equal. This check makes the key need a real text.
    if (!refusal.isEmpty()) {
        QVERIFY2(!expected.contains(QLatin1String(LanguageTable::kUnknownText)),
                 "the refusal has a text in the language file");
    }
}

void TestSidelineSale::saleIsNotedWithItemQuantityAndTotal() {
    SidelineSaleModel model(kCatalogue, QStringLiteral("RUB"));
    run(model, QStringLiteral("filter 12; quantity 3"));
    // The event is the translated ServiceReady, the item name, lblQuantity=3, and lblSumma
    // followed by the total 7.50 with the model's currency.
    QCOMPARE(model.eventText(), Translate("ServiceReady") + QStringLiteral(" Coffee, ") +
                                    Translate("lblQuantity") + QStringLiteral("=3, ") +
                                    Translate("lblSumma") + QStringLiteral(" = 7.50 RUB"));
}

QTEST_GUILESS_MAIN(TestSidelineSale)
#include "tst_sidelinesale.moc"
