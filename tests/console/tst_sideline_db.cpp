// Selling goods against a real club database: a sale is recorded with the price it was sold at
// and noted in the event list; a login that may not sell is refused and nothing is noted.
#include "console/SidelineSaleModel.h"
#include "core/ZKServerCore.h"
#include "support/FailureOf.h"
#include "support/TestServer.h"

#include <QtTest>

using namespace zk;
using namespace zk::test;

namespace {

// A club with Tea and Coffee in its catalogue, logged on as the given login.
struct Club : TestServer {
    TestDatabase db;

    explicit Club(const QString& login, const QString& setup = {}) {
        db.admin(QStringLiteral(
            "INSERT INTO servicesbase (name, price) VALUES ('Tea', 1.5), ('Coffee', 2.5)"));
        if (!setup.isEmpty()) {
            db.admin(setup);
        }
        logOn(db, login);
    }

    QString codeOf(const QString& name) const {
        return db.admin(QStringLiteral("SELECT id FROM servicesbase WHERE name = $1"), {name});
    }

    // Sells through the dialog's model as the desk does after OK.
    void sell(const QString& code, int quantity) {
        SidelineSaleModel model(core().sideline().items(), core().options().Currency);
        model.setFilter(code);
        model.setQuantity(quantity);
        model.sell(core().gateway(), core().sideline(), core().console());
    }

    QString sales() const {
        return db.admin(
            QStringLiteral("SELECT string_agg(x.name || '|' || x.price || '|' || x.count || '|' || "
                           "x.summa || '|' || u.name, ' / ' ORDER BY x.id) "
                           "FROM servicessold x JOIN users u ON u.id = x.operator"));
    }
};

}  // namespace

class TestSidelineDb : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { ZK_REQUIRE_DATABASE(); }
    void saleIsRecordedAndNoted();
    void loginThatMayNotSellIsRefused_data();
    void loginThatMayNotSellIsRefused();
    void goodsRemovedMeanwhileAreNotSold();
    void goodsChangedMeanwhileAreNotSoldAtAPriceNotShown();
};

void TestSidelineDb::saleIsRecordedAndNoted() {
    Club club(QStringLiteral("t_staff"));
    QCOMPARE(club.core().sideline().count(), 2);
    QVERIFY(club.core().actions().ActionAllowed(Action::fnSideline));
    const int eventsBefore = club.events.size();
    club.sell(club.codeOf(QStringLiteral("Coffee")), 3);
    QCOMPARE(club.sales(), QStringLiteral("Coffee|2.5000|3|7.5000|t_staff"));
    QCOMPARE(
        club.db.admin(QStringLiteral(
            "SELECT abs(extract(epoch FROM moment - localtimestamp)) < 120 FROM servicessold")),
        QStringLiteral("t"));

    QCOMPARE(club.events.size(), eventsBefore + 1);
    const QString event = club.events.last();
    QVERIFY2(event.contains(QStringLiteral(" Coffee, ")) &&
                 event.endsWith(QStringLiteral(" 7.50 ") + club.core().options().Currency),
             qPrintable(event));
    QCOMPARE(club.icons.last(), int(kIconAction));
    QCOMPARE(club.priorities.last(), int(kPriorityAction));
    QCOMPARE(club.db.admin(QStringLiteral("SELECT count(*) FROM logs WHERE message = $1"), {event}),
             QStringLiteral("1"));

    // The management changes the price and removes the item afterwards: the sale stays as sold.
    SystemClock local;
    ServerClock clock(local);
    Gateway boss(clock);
    QVERIFY(!boss.connectTo(club.db.login(QStringLiteral("t_boss"))));
    TSideline catalogue;
    catalogue.LoadGoods(boss);
    catalogue.UpdateGoods(boss, catalogue.items().first(), QStringLiteral("Espresso"), 9.99);
    QCOMPARE(catalogue.items().first().name, QStringLiteral("Espresso"));
    catalogue.DeleteGoods(boss, catalogue.items().first());
    QCOMPARE(club.sales(), QStringLiteral("Coffee|2.5000|3|7.5000|t_staff"));
}

void TestSidelineDb::loginThatMayNotSellIsRefused_data() {
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("setup");
    QTest::newRow("manager") << QStringLiteral("t_boss") << QString();
    QTest::newRow("staff without the right")
        << QStringLiteral("t_staff")
        << QStringLiteral("UPDATE functions SET roperators = 0 WHERE name = 'fnSideline'");
    QTest::newRow("technical staff without the right")
        << QStringLiteral("t_tech")
        << QStringLiteral("UPDATE functions SET radmins = 0 WHERE name = 'fnSideline'");
}

void TestSidelineDb::loginThatMayNotSellIsRefused() {
    QFETCH(QString, login);
    QFETCH(QString, setup);
    Club club(login, setup);
    // The desk does not offer the dialog, and the database refuses the sale all the same.
    QVERIFY(club.core().isManager() || !club.core().actions().ActionAllowed(Action::fnSideline));
    const int eventsBefore = club.events.size();
    QCOMPARE(failureOf([&] { club.sell(club.codeOf(QStringLiteral("Tea")), 1); }),
             DbError::Kind::PermissionDenied);
    QCOMPARE(club.sales(), QString());
    QCOMPARE(club.events.size(), eventsBefore);
}

void TestSidelineDb::goodsRemovedMeanwhileAreNotSold() {
    Club club(QStringLiteral("t_staff"));
    club.db.admin(QStringLiteral("UPDATE servicesbase SET isdelete = 1 WHERE name = 'Tea'"));
    const int eventsBefore = club.events.size();
    QCOMPARE(failureOf([&] { club.sell(club.codeOf(QStringLiteral("Tea")), 2); }),
             DbError::Kind::NotFound);
    QCOMPARE(club.sales(), QString());
    QCOMPARE(club.events.size(), eventsBefore);
}

// The office raises a price while the desk still shows the old one: the till, the event list and
// the shift's figures must not disagree, so nothing is sold and the desk reads the catalogue anew.
void TestSidelineDb::goodsChangedMeanwhileAreNotSoldAtAPriceNotShown() {
    Club club(QStringLiteral("t_staff"));
    const QString coffee = club.codeOf(QStringLiteral("Coffee"));
    club.db.admin(QStringLiteral("UPDATE servicesbase SET price = 3.5 WHERE name = 'Coffee'"));
    QCOMPARE(club.core().sideline().PriceOf(QStringLiteral("Coffee")), 2.5);
    const int eventsBefore = club.events.size();
    QCOMPARE(failureOf([&] { club.sell(coffee, 1); }), DbError::Kind::ChangedMeanwhile);
    QCOMPARE(club.sales(), QString());
    QCOMPARE(club.events.size(), eventsBefore);
    QCOMPARE(club.core().sideline().PriceOf(QStringLiteral("Coffee")), 3.5);

    club.sell(coffee, 1);
    QCOMPARE(club.sales(), QStringLiteral("Coffee|3.5000|1|3.5000|t_staff"));
    QVERIFY2(club.events.last().endsWith(QStringLiteral(" 3.50 ") + club.core().options().Currency),
             qPrintable(club.events.last()));
}

QTEST_GUILESS_MAIN(TestSidelineDb)
#include "tst_sideline_db.moc"
