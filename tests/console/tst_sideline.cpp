// The goods dialog driven offscreen as an operator would: its controls, the code filter, the keys
// that close it, and the sale it leads to through the main window's command.
#include "assembly/ServerDesk.h"
#include "console/SidelineSaleModel.h"
#include "console/frmSideline.h"
#include "core/ZKServerCore.h"
#include "lang/ZKlangutils.h"
#include "settings/frameSideline.h"
#include "support/TestLanguage.h"
#include "support/TestServer.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

using namespace zk;
using namespace zk::test;

namespace {

// Codes 5, 12 and 40 are the ones the filter tests type. "99" matches none of them.
const QVector<TGoods> kCatalogue = {
    {5, QStringLiteral("Tea"), 1.5},
    {12, QStringLiteral("Coffee"), 2.5},
    {40, QStringLiteral("Disc"), 0.3},
};

// Warns rather than aborting, so callers can QVERIFY the result and report which name was missing.
template <class T>
T* child(QWidget& w, const char* name) {
    T* found = w.findChild<T*>(QLatin1String(name));
    if (!found) {
        qWarning("no control %s", name);
    }
    return found;
}

// The dialog on a fixed catalogue, answering through a recording ui.
struct Dialog {
    // ui and model come before dialog because the dialog is built on both, and members are built
    // in declaration order.
    FakeUi ui;
    SidelineSaleModel model{kCatalogue, QStringLiteral("$")};
    TformSideline dialog{model, ui};

    // Shown at once, so typed keys and clicks reach a visible dialog.
    Dialog() { dialog.show(); }
    QTreeWidget* list() { return child<QTreeWidget>(dialog, "lvSideline"); }
    QLineEdit* filter() { return child<QLineEdit>(dialog, "editFilterCode"); }
    QLineEdit* money() { return child<QLineEdit>(dialog, "editMoney"); }
    QPushButton* sell() { return child<QPushButton>(dialog, "butSel"); }
};

// The whole server with its windows, logged on to a club whose catalogue holds Tea and Coffee.
struct Desk : TestServer {
    TestDatabase db;
    ServerDesk desk{server(), &ui};

    // The two items go in before logon, so the catalogue is already stocked when the window opens.
    explicit Desk(const char* login) {
        db.admin(QStringLiteral(
            "INSERT INTO servicesbase (name, price) VALUES ('Tea', 1.5), ('Coffee', 2.5)"));
        logOn(db, QLatin1String(login));
        // The logon's events bring the window forward, and its first showing logs on once more;
        // let that happen before the test counts events.
        QCoreApplication::processEvents();
    }

    // Ids are given out by the database, so tests look a code up by name instead of assuming it.
    QString codeOf(const char* name) const {
        return db.admin(QStringLiteral("SELECT id FROM servicesbase WHERE name = $1"),
                        {QLatin1String(name)});
    }

    // Presses F9 and lets `operate` work the dialog that opens; false when none opened.
    bool sellThroughTheMenu(const std::function<void(TformSideline&)>& operate) {
        // The zero-delay timer is queued before the action runs. If the action opens the modal
        // dialog, the timer fires inside that dialog's event loop and finds it as the active modal
        // widget. If not, the timer fires during processEvents afterwards, finds nothing, and
        // opened stays false.
        bool opened = false;
        QTimer::singleShot(0, [&] {
            if (auto* dialog = qobject_cast<TformSideline*>(QApplication::activeModalWidget())) {
                opened = true;
                operate(*dialog);
                // Rejecting a dialog that operate left open ends its modal loop, so runAction can
                // return.
                if (dialog->isVisible()) {
                    dialog->reject();
                }
            }
        });
        core().runAction(Action::fnSideline);
        QCoreApplication::processEvents();
        return opened;
    }

    // Each sale is written as name|price|count in id order, joined by " / ".
    QString sales() const {
        return db.admin(QStringLiteral(
            "SELECT string_agg(name || '|' || price || '|' || count, ' / ' ORDER BY id) "
            "FROM servicessold"));
    }
};

}  // namespace

class TestSideline : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTestLanguage()); }
    void controlsAreNamedAndCaptioned();
    void codeFilterChoosesTheFirstMatch();
    void unknownCodeSellsNothingAndSaysWhy();
    void keysCloseWithoutSelling_data();
    void keysCloseWithoutSelling();
    void helpOpensItsTopic();
    void menuSellsOnceAndNotesIt();
    void refusedSaleShowsTheErrorAndNotesNothing();
    void managerGetsNoDialog();
    void goodsPageHoldsNamesToTheStoredLength();
};

// Checks the captions, the 290 and 100 column widths, prices with two decimals, and a quantity
// range of 1 to 100 starting at 1. Sell starts disabled and is the default button.
void TestSideline::controlsAreNamedAndCaptioned() {
    Dialog d;
    QCOMPARE(d.dialog.windowTitle(), Translate("fnSidelineName"));
    QTreeWidget* list = d.list();
    QVERIFY(list);
    QCOMPARE(list->columnCount(), 3);
    QCOMPARE(list->headerItem()->text(0), Translate("ServiceName"));
    QCOMPARE(list->headerItem()->text(1), Translate("Price"));
    QCOMPARE(list->headerItem()->text(2), Translate("Code"));
    QCOMPARE(list->columnWidth(0), 290);
    QCOMPARE(list->columnWidth(2), 100);
    QCOMPARE(list->topLevelItemCount(), 3);
    QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("1.50"));
    QCOMPARE(list->topLevelItem(2)->text(2), QStringLiteral("40"));
    const std::pair<const char*, const char*> labels[] = {
        {"lblFilterCode", "CodeFilter"},
        {"lblQuantity", "lblQuantity"},
        {"lblSummary", "lblSummary"},
    };
    for (const auto& [name, key] : labels) {
        QVERIFY2(child<QLabel>(d.dialog, name), name);
        QCOMPARE(child<QLabel>(d.dialog, name)->text(), Translate(key));
    }
    const std::pair<const char*, const char*> buttons[] = {
        {"butSel", "butSel"},
        {"butCancel", "butCancel"},
        {"butHelp", "subHelp"},
    };
    for (const auto& [name, key] : buttons) {
        QVERIFY2(child<QPushButton>(d.dialog, name), name);
        QCOMPARE(child<QPushButton>(d.dialog, name)->text(), Translate(key));
    }
    auto* quantity = child<QSpinBox>(d.dialog, "seQuantity");
    QVERIFY(quantity);
    QCOMPARE(quantity->minimum(), 1);
    QCOMPARE(quantity->maximum(), 100);
    QCOMPARE(quantity->value(), 1);
    QVERIFY(d.money()->isReadOnly());
    QVERIFY(d.filter());
    QVERIFY(d.sell()->isDefault());
    QVERIFY2(!d.sell()->isEnabled(), "nothing is chosen yet");
}

// Selecting Tea prices 1.50 $. Filtering on "12" leaves only Coffee, already selected. A quantity
// of 3 gives 3 × 2.50 = 7.50, and selling closes the dialog as Accepted.
void TestSideline::codeFilterChoosesTheFirstMatch() {
    Dialog d;
    d.list()->topLevelItem(0)->setSelected(true);
    QCOMPARE(d.money()->text(), QStringLiteral("1.50 $"));
    QVERIFY(d.sell()->isEnabled());
    QTest::keyClicks(d.filter(), QStringLiteral("12"));
    QCOMPARE(d.list()->topLevelItemCount(), 1);
    QVERIFY(d.list()->topLevelItem(0)->isSelected());
    QCOMPARE(d.list()->topLevelItem(0)->text(0), QStringLiteral("Coffee"));
    child<QSpinBox>(d.dialog, "seQuantity")->setValue(3);
    QCOMPARE(d.money()->text(), QStringLiteral("7.50 $"));
    QTest::mouseClick(d.sell(), Qt::LeftButton);
    QCOMPARE(d.dialog.result(), int(QDialog::Accepted));
    QVERIFY(!d.dialog.isVisible());
    QVERIFY2(d.model.eventText().endsWith(QStringLiteral(" Coffee, ") + Translate("lblQuantity") +
                                          QStringLiteral("=3, ") + Translate("lblSumma") +
                                          QStringLiteral(" = 7.50 $")),
             qPrintable(d.model.eventText()));
}

// "99" empties the list, turns sell off, and blanks the sum. Return then gives a notice naming the
// code and keeps the dialog open.
void TestSideline::unknownCodeSellsNothingAndSaysWhy() {
    Dialog d;
    d.list()->topLevelItem(1)->setSelected(true);
    QTest::keyClicks(d.filter(), QStringLiteral("99"));
    QCOMPARE(d.list()->topLevelItemCount(), 0);
    QVERIFY(!d.sell()->isEnabled());
    QCOMPARE(d.money()->text(), QString());
    QTest::keyClick(d.filter(), Qt::Key_Return);
    QVERIFY2(d.dialog.isVisible(), "nothing was sold, so the dialog stays");
    QCOMPARE(d.ui.notices.size(), 1);
    QCOMPARE(d.ui.notices[0].text, Translate("SidelineNoCode").arg(QStringLiteral("99")));

    // With the filter emptied the whole list is back, and nothing hidden is chosen behind it.
    d.filter()->clear();
    // The earlier selection of row 1 is not restored, so sell stays off and Return now gives the
    // nothing-chosen notice.
    QCOMPARE(d.list()->topLevelItemCount(), 3);
    QVERIFY(!d.sell()->isEnabled());
    QTest::keyClick(d.filter(), Qt::Key_Return);
    QCOMPARE(d.ui.notices.size(), 2);
    QCOMPARE(d.ui.notices[1].text, Translate("SidelineNothingChosen"));
    QVERIFY(d.dialog.isVisible());
}

void TestSideline::keysCloseWithoutSelling_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("F9") << int(Qt::Key_F9);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
}

void TestSideline::keysCloseWithoutSelling() {
    QFETCH(int, key);
    Dialog d;
    // Typing "5" chooses Tea and turns sell on, yet F9 and Escape still close the dialog as
    // Rejected.
    QTest::keyClicks(d.filter(), QStringLiteral("5"));
    QVERIFY(d.sell()->isEnabled());
    QTest::keyClick(d.filter(), Qt::Key(key));
    QVERIFY(!d.dialog.isVisible());
    QCOMPARE(d.dialog.result(), int(QDialog::Rejected));
}

void TestSideline::helpOpensItsTopic() {
    Dialog d;
    // Help opens exactly one address, ending in the services topic page.
    QTest::mouseClick(child<QPushButton>(d.dialog, "butHelp"), Qt::LeftButton);
    QCOMPARE(d.ui.urls.size(), 1);
    QVERIFY2(
        d.ui.urls[0].toString().endsWith(QStringLiteral("/html/operator_actions_services.html")),
        qPrintable(d.ui.urls[0].toString()));
}

void TestSideline::menuSellsOnceAndNotesIt() {
    ZK_REQUIRE_DATABASE();
    Desk d("t_staff");
    const QString coffee = d.codeOf("Coffee");
    // Return in the filter sells 2 of Coffee: 2 × 2.5 = 5.00. The database row shows the price
    // with four decimals, and the event uses the options' currency, the action icon and the action
    // priority.
    const bool opened = d.sellThroughTheMenu([&](TformSideline& dialog) {
        QTest::keyClicks(child<QLineEdit>(dialog, "editFilterCode"), coffee);
        child<QSpinBox>(dialog, "seQuantity")->setValue(2);
        QTest::keyClick(child<QLineEdit>(dialog, "editFilterCode"), Qt::Key_Return);
    });
    QVERIFY(opened);
    QVERIFY2(d.ui.errors.isEmpty(), qPrintable(d.ui.errors.join(u'\n')));
    QCOMPARE(d.sales(), QStringLiteral("Coffee|2.5000|2"));
    QCOMPARE(d.events.last(), Translate("ServiceReady") + QStringLiteral(" Coffee, ") +
                                  Translate("lblQuantity") + QStringLiteral("=2, ") +
                                  Translate("lblSumma") + QStringLiteral(" = 5.00 ") +
                                  d.core().options().Currency);
    QCOMPARE(d.icons.last(), int(kIconAction));
    QCOMPARE(d.priorities.last(), int(kPriorityAction));

    // Closing without selling records nothing.
    QVERIFY(d.sellThroughTheMenu([](TformSideline& dialog) { dialog.reject(); }));
    QCOMPARE(d.sales(), QStringLiteral("Coffee|2.5000|2"));
}

void TestSideline::refusedSaleShowsTheErrorAndNotesNothing() {
    ZK_REQUIRE_DATABASE();
    Desk d("t_staff");
    const QString tea = d.codeOf("Tea");
    // The number of events is taken after logon, so any event the refused sale adds would show in
    // the last check.
    const int events = d.events.size();
    QStringList listedAgain;
    QTimer watch;
    QVERIFY(d.sellThroughTheMenu([&](TformSideline& dialog) {
        QTest::keyClicks(child<QLineEdit>(dialog, "editFilterCode"), tea);
        // The management removes the item while the dialog is open...
        d.db.admin(QStringLiteral("UPDATE servicesbase SET isdelete = 1 WHERE name = 'Tea'"));
        // ... so after the reason the dialog opens again on the catalogue as it is now.
        QObject::connect(&dialog, &QObject::destroyed, &watch, [&] { watch.start(10); });
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* again = qobject_cast<TformSideline*>(QApplication::activeModalWidget());
            if (!again) {
                return;
            }
            watch.stop();
            auto* list = child<QTreeWidget>(*again, "lvSideline");
            for (int i = 0; i < list->topLevelItemCount(); ++i) {
                listedAgain << list->topLevelItem(i)->text(0);
            }
            again->reject();
        });
        // Selling the deleted Tea is refused with one error naming it. The catalogue shown again
        // holds only Coffee, and nothing is sold or logged.
        QTest::mouseClick(child<QPushButton>(dialog, "butSel"), Qt::LeftButton);
    }));
    QCOMPARE(d.ui.errors.size(), 1);
    QVERIFY2(d.ui.errors[0].contains(QStringLiteral("Tea")), qPrintable(d.ui.errors[0]));
    QCOMPARE(listedAgain, QStringList{QStringLiteral("Coffee")});
    QCOMPARE(d.sales(), QString());
    QVERIFY2(d.events.size() == events, qPrintable(d.events.mid(events).join(u'\n')));
}

void TestSideline::managerGetsNoDialog() {
    ZK_REQUIRE_DATABASE();
    Desk d("t_boss");
    // Logged on as t_boss, F9 opens no dialog, so the callback never runs and nothing is sold.
    QVERIFY(!d.sellThroughTheMenu([](TformSideline&) {}));
    QCOMPARE(d.sales(), QString());
}

void TestSideline::goodsPageHoldsNamesToTheStoredLength() {
    ZK_REQUIRE_DATABASE();
    Desk d("t_boss");
    TframSideline page(d.core(), nullptr);
    page.ShowPage(kGoodsPage);
    auto* name = child<QLineEdit>(page, "editGoods");
    // 500 characters are cut to kNameMaxLength as they are typed. Adding the item stores exactly
    // one row under that cut name.
    QTest::keyClicks(name, QString(500, u'x'));
    QCOMPARE(name->text().size(), TSideline::kNameMaxLength);
    QTest::keyClicks(child<QLineEdit>(page, "editPrice"), QStringLiteral("2"));
    QTest::mouseClick(child<QPushButton>(page, "butAdd"), Qt::LeftButton);
    QVERIFY2(d.ui.errors.isEmpty(), qPrintable(d.ui.errors.join(u'\n')));
    QCOMPARE(d.db.admin(QStringLiteral("SELECT count(*) FROM servicesbase WHERE name = $1"),
                        {QString(TSideline::kNameMaxLength, u'x')}),
             QStringLiteral("1"));
}

QTEST_MAIN(TestSideline)
#include "tst_sideline.moc"
