// The printer and hardware pages of the settings window: what they show comes from the store,
// and what the manager changes is stored at once.
#include "core/ZKServerCore.h"
#include "lang/ZKlangutils.h"
#include "settings/SettingsPage.h"
#include "settings/frameHardware.h"
#include "settings/framePrinter.h"
#include "support/TestLanguage.h"
#include "support/TestServer.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace zk;
using namespace zk::test;
using namespace Qt::StringLiterals;

class TestDevicePages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTestLanguage()); }
    // Every test here needs a database; the macro runs before each one.
    void init() { ZK_REQUIRE_DATABASE(); }
    void printerPageStoresAtOnce();
    void hardwarePageStoresItsSwitch();
};

namespace {

// Reads a value through the test database's admin connection, independent of the page's own login.
QString stored(const TestDatabase& db, const QString& key) {
    return db.admin(u"SELECT value FROM registry WHERE key = $1"_s, {key});
}

}  // namespace

void TestDevicePages::printerPageStoresAtOnce() {
    TestDatabase db;
    // Stored values the page must show: printing active and a cost of 2.50.
    db.store(u"printers\\active"_s, u"1"_s);
    db.store(u"printers\\DefaultPrinter"_s, u"2.50"_s);
    TestServer server;
    server.logOn(db, u"t_boss"_s);
    TframePrinter page(server.core(), nullptr);
    page.ShowPage(kPrinterPage);
    auto* active = page.findChild<QCheckBox*>(u"cbActive"_s);
    auto* cost = page.findChild<QLineEdit*>(u"editCost"_s);
    QVERIFY(active->isChecked());
    // The cost is shown without its trailing zero.
    QCOMPARE(cost->text(), u"2.5"_s);
    // The currency label comes from the running options, not the registry.
    QCOMPARE(page.findChild<QLabel*>(u"lblCurrency"_s)->text(), server.core().options().Currency);

    // A click stores at once, with no save button involved.
    active->click();
    QCOMPARE(stored(db, u"printers\\active"_s), u"0"_s);
    cost->clear();
    // Each keystroke stores. The decimal comma is accepted and stored with a point, so "4,2" is
    // stored as 4.2.
    QTest::keyClicks(cost, u"4,2"_s);
    QCOMPARE(stored(db, u"printers\\DefaultPrinter"_s), u"4.2"_s);
    // "4,2x" is no number, and the stored cost falls back to 1.
    QTest::keyClicks(cost, u"x"_s);
    QCOMPARE(stored(db, u"printers\\DefaultPrinter"_s), u"1"_s);
    // None of these inputs shows an error to the user.
    QVERIFY(server.ui.errors.isEmpty());
}

void TestDevicePages::hardwarePageStoresItsSwitch() {
    TestDatabase db;
    TestServer server;
    server.logOn(db, u"t_boss"_s);
    TframHardware page(server.core(), nullptr);
    page.ShowPage(kHardwarePage);
    auto* enabled = page.findChild<QCheckBox*>(u"cbHWEnabled"_s);
    // With nothing stored, the switch starts off.
    QVERIFY(!enabled->isChecked());
    QCOMPARE(enabled->text(), Translate(u"cbHardwareActivate"_s));
    // Each click stores the switch at once, as 1 and then 0.
    enabled->click();
    QCOMPARE(stored(db, u"ActivateHardwareControl"_s), u"1"_s);
    enabled->click();
    QCOMPARE(stored(db, u"ActivateHardwareControl"_s), u"0"_s);
}

QTEST_MAIN(TestDevicePages)
#include "tst_devicepages.moc"
