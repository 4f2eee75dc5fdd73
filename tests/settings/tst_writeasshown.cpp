// A change made from a settings page or the accounts window carries the version of what it
// showed, against a real club database: when another connection changed it meanwhile, nothing
// is written, the operator reads why, the window shows what is stored, and his next try goes in.
// While the window is open it follows the office's changes, but never over his unsaved edits.
#include "accounts/frmAccounts.h"
#include "accounts/zkaccounts.h"
#include "base/ValueText.h"
#include "club/SessionFigures.h"
#include "core/ZKServerCore.h"
#include "lang/ZKlangutils.h"
#include "settings/frmBossOptions.h"
#include "support/GatewaySession.h"
#include "support/TestLanguage.h"
#include "support/TestServer.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

using namespace zk;
using namespace zk::test;
using namespace Qt::StringLiterals;

namespace {

constexpr int kWaitMs = 10000;

// The management's desk on a fresh club whose rows the test wrote first.
struct Office {
    TestDatabase db;
    TestServer boss{TestServer::Time::Running};

    explicit Office(const QString& rows = QString()) {
        if (!rows.isEmpty()) {
            db.adminScript(rows.toUtf8());
        }
        boss.logOn(db, u"t_boss"_s);
    }
    // Refusals the operator was shown because what he saw had changed meanwhile.
    qsizetype refusals() const {
        return boss.ui.errors.filter(Translate("ErrDbChangedMeanwhile")).size();
    }
    QString stored(const QString& sql) const { return db.admin(sql); }
};

// Waits until the window has read anew after the database announced a change of this part.
bool waitFollowed(QSignalSpy& followed, const char* part) {
    do {
        for (const QList<QVariant>& call : std::as_const(followed)) {
            if (call.first().value<QSet<QString>>().contains(QLatin1String(part))) {
                followed.clear();
                return true;
            }
        }
    } while (followed.wait(kWaitMs));
    return false;
}

// The settings window open on one topic of its tree, and the page it shows.
struct Settings {
    TformBossOptions window;
    QSignalSpy followed{&window.follower(), &ChangeFollower::followed};
    QWidget* page = nullptr;

    Settings(Office& office, int node, const char* pageName)
        : window(office.boss.core(), office.boss.server().accounts(), office.boss.ui) {
        window.show();
        auto* tree = window.findChild<QTreeWidget*>(u"tvBossOptions"_s);
        tree->setCurrentItem(tree->topLevelItem(node));
        page = window.findChild<QWidget*>(QLatin1String(pageName));
    }
    // Pages name their controls alike (butUpdate): the one of this page.
    template <class Widget>
    Widget* find(const char* name) {
        return page->findChild<Widget*>(QLatin1String(name));
    }
    void choose(const char* list, int row) {
        auto* tree = find<QTreeWidget>(list);
        tree->setCurrentItem(tree->topLevelItem(row));
        Q_EMIT tree->itemClicked(tree->topLevelItem(row), 0);
    }
    void type(const char* edit, const QString& text) { find<QLineEdit>(edit)->setText(text); }
    QString shown(const char* edit) { return find<QLineEdit>(edit)->text(); }
    void click(const char* button) { find<QPushButton>(button)->click(); }
};

}  // namespace

class TestWriteAsShown : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTestLanguage()); }
    void init() { ZK_REQUIRE_DATABASE(); }
    void tariffPageWritesOnlyOverWhatItShowed();
    void goodsPageFollowsTheOfficeButKeepsTypedEdits();
    void optionIsStoredOverTheValueShown();
    void accountWindowWritesOnlyOverWhatItShowed();
};

void TestWriteAsShown::tariffPageWritesOnlyOverWhatItShowed() {
    Office office(
        u"INSERT INTO tarifs (id, name, roundtime, roundmoney, sortorder) "
        "VALUES (501, 'Day', 60, 1, 1); "
        "INSERT INTO tarifsvariants (idtarifs, name, start, stop, cost, daysofweek) "
        "VALUES (501, 'All day', '00:00', '00:00', 60, '1234567');"_s);
    Settings page(office, 3, "TframTarifs");
    const QString row =
        u"SELECT t.name || ' ' || t.roundmoney || ' ' || v.cost FROM tarifs t "
        "JOIN tarifsvariants v ON v.idtarifs = t.id WHERE t.id = 501"_s;
    // A tariff and a variant, each typed over while another connection changed it.
    const struct {
        const char* variants;  // the variant list, when a variant is chosen too
        const char* field;
        const char* typed;
        const char* meanwhile;
        const char* button;
        const char* refused;  // the row as stored after the refusal
        const char* shownField;
        QString shown;       // what that field shows of it
        const char* stored;  // the row after the second try
    } changes[] = {
        {nullptr, "editTarifName", "Day time", "UPDATE tarifs SET roundmoney = 5 WHERE id = 501",
         "butTarifUpdate", "Day 5.0000 60.0000", "editRoundMoney", FormatProcMoney(5),
         "Day time 5.0000 60.0000"},
        {"lvVariants", "editVariantsCost", "70",
         "UPDATE tarifsvariants SET cost = 65 WHERE idtarifs = 501", "butVariantsUpdate",
         "Day time 5.0000 65.0000", "editVariantsCost", moneyText(65), "Day time 5.0000 70.0000"},
    };
    for (const auto& c : changes) {
        page.choose("lvTarifs", 0);
        if (c.variants) {
            page.choose(c.variants, 0);
        }
        page.type(c.field, QLatin1String(c.typed));
        office.db.admin(QLatin1String(c.meanwhile));
        page.click(c.button);
        QCOMPARE(office.refusals(), 1);
        QCOMPARE(office.stored(row), QLatin1String(c.refused));
        // Chosen again, as stored.
        QCOMPARE(page.shown(c.shownField), c.shown);
        page.type(c.field, QLatin1String(c.typed));
        page.click(c.button);
        QCOMPARE(office.refusals(), 1);
        QCOMPARE(office.stored(row), QLatin1String(c.stored));
        office.boss.ui.errors.clear();
    }
}

void TestWriteAsShown::goodsPageFollowsTheOfficeButKeepsTypedEdits() {
    Office office(u"INSERT INTO servicesbase (name, price) VALUES ('Coffee', 2.5);"_s);
    Settings page(office, 4, "TframSideline");
    auto* list = page.find<QTreeWidget>("lvSideline");
    QCOMPARE(list->topLevelItem(0)->text(1), moneyText(2.5));

    // Nothing typed: the page shows the office's price as soon as it is announced.
    office.db.admin(u"UPDATE servicesbase SET price = 3 WHERE name = 'Coffee'"_s);
    QVERIFY(waitFollowed(page.followed, "goods"));
    QCOMPARE(list->topLevelItem(0)->text(1), moneyText(3));

    // A price typed and not stored stays over the next change; storing it is refused.
    page.choose("lvSideline", 0);
    page.type("editPrice", u"4"_s);
    office.db.admin(u"UPDATE servicesbase SET price = 3.5 WHERE name = 'Coffee'"_s);
    QVERIFY(waitFollowed(page.followed, "goods"));
    QCOMPARE(page.shown("editPrice"), u"4"_s);
    QCOMPARE(list->topLevelItem(0)->text(1), moneyText(3));
    page.click("butUpdate");
    QCOMPARE(office.refusals(), 1);
    QCOMPARE(office.stored(u"SELECT price FROM servicesbase WHERE name = 'Coffee'"_s), u"3.5000"_s);
    QCOMPARE(list->topLevelItem(0)->text(1), moneyText(3.5));
    QCOMPARE(page.shown("editPrice"), moneyText(3.5));
    page.type("editPrice", u"4"_s);
    page.click("butUpdate");
    QCOMPARE(office.refusals(), 1);
    QCOMPARE(office.stored(u"SELECT price FROM servicesbase WHERE name = 'Coffee'"_s), u"4.0000"_s);
}

void TestWriteAsShown::optionIsStoredOverTheValueShown() {
    Office office;
    Settings page(office, 6, "TframOptions");
    auto* options = page.find<QTableWidget>("vleOptions");
    const auto row = [&](const QString& key) {
        for (int r = 0; r < options->rowCount(); ++r) {
            if (options->item(r, 0)->text() == Translate(key)) {
                return r;
            }
        }
        return -1;
    };
    const int minimum = row(u"StartMoneyMinimum"_s);
    QVERIFY(minimum >= 0);
    office.db.admin(u"UPDATE registry SET value = '6' WHERE key = 'StartMoneyMinimum'"_s);
    options->item(minimum, 1)->setText(u"7"_s);
    QCOMPARE(office.refusals(), 1);
    QCOMPARE(office.stored(u"SELECT value FROM registry WHERE key = 'StartMoneyMinimum'"_s),
             u"6"_s);
    QCOMPARE(options->item(minimum, 1)->text(), u"6"_s);
    options->item(minimum, 1)->setText(u"7"_s);
    QCOMPARE(office.refusals(), 1);
    QCOMPARE(office.stored(u"SELECT value FROM registry WHERE key = 'StartMoneyMinimum'"_s),
             u"7"_s);

    // The office's change of another option shows as it is announced.
    office.db.admin(u"UPDATE registry SET value = 'Night owls' WHERE key = 'ClubName'"_s);
    QTRY_COMPARE_WITH_TIMEOUT(options->item(row(u"ClubName"_s), 1)->text(), u"Night owls"_s,
                              kWaitMs);
}

void TestWriteAsShown::accountWindowWritesOnlyOverWhatItShowed() {
    Office office(u"INSERT INTO accounts (id, name, isenabled) VALUES (501, 'Alex', true);"_s);
    TformAccounts window(office.boss.core(), office.boss.server().accounts(), office.boss.ui,
                         AccountsWindowModel::Mode::Manager);
    window.show();
    auto* list = window.findChild<QTreeWidget*>(u"lvAccounts"_s);
    const auto edit = [&](const char* name) {
        return window.findChild<QLineEdit*>(QLatin1String(name));
    };
    auto* save = window.findChild<QPushButton*>(u"butAccountEdit"_s);
    list->setCurrentItem(list->findItems(u"501"_s, Qt::MatchExactly).first());

    // Money moved on the account at another desk while its phone was typed: the phone is not
    // stored over it.
    QTest::keyClicks(edit("editAccountPhone"), u"+1 555"_s);
    GatewaySession desk(office.db, u"t_staff"_s);
    TAccount paidIn;
    paidIn.id = 501;
    paidIn.Pay(desk.gateway, 10);
    save->click();
    QCOMPARE(office.refusals(), 1);
    QCOMPARE(office.stored(u"SELECT phone FROM accounts WHERE id = 501"_s), QString());
    QCOMPARE(edit("editOnBalance")->text(), FormatProcMoney(10));
    QCOMPARE(edit("editAccountPhone")->text(), QString());
    QTest::keyClicks(edit("editAccountPhone"), u"+1 555"_s);
    save->click();
    QCOMPARE(office.refusals(), 1);
    QCOMPARE(office.stored(u"SELECT phone FROM accounts WHERE id = 501"_s), u"+1 555"_s);

    // Nothing typed: the window shows the office's change of the account as it is announced.
    office.db.admin(u"UPDATE accounts SET name = 'Alexander' WHERE id = 501"_s);
    QTRY_COMPARE_WITH_TIMEOUT(edit("editAccountName")->text(), u"Alexander"_s, kWaitMs);
    QCOMPARE(list->currentItem()->text(1), u"Alexander"_s);
}

QTEST_MAIN(TestWriteAsShown)
#include "tst_writeasshown.moc"
