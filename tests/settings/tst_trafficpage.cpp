// The traffic page against a club database: what it offers for what is typed, the mappings it
// adds and removes, and the prices it stores and puts in force at once.
#include "base/zkcommon.h"
#include "core/ZKServerCore.h"
#include "lang/ZKlangutils.h"
#include "options/TOptions.h"
#include "settings/TrafficPageModel.h"
#include "settings/frameTraffic.h"
#include "support/FailureOf.h"
#include "support/TestLanguage.h"
#include "support/TestServer.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace zk;
using namespace zk::test;
using namespace Qt::StringLiterals;

namespace {

// Members are built after the TestServer base, so by the time the constructor body runs both the
// server and db exist, and the manager is logged on to that fresh database.
struct Boss : TestServer {
    TestDatabase db;
    Boss() : TestServer(Time::Running) { logOn(db, u"t_boss"_s); }
    Gateway& gateway() { return core().gateway(); }
    // The page's model as the page reads it when it is shown.
    TrafficPageModel page() {
        TrafficPageModel page(gateway(), core().options());
        // The model is returned by value, so each call gives a model freshly read from the
        // database.
        page.reread();
        return page;
    }
};

QString mappingsText(const QVector<TMapping>& mappings) {
    QStringList rows;
    for (const TMapping& m : mappings) {
        rows << u"%1>%2:%3"_s.arg(m.listenport).arg(m.mappedip).arg(m.mappedport);
    }
    return rows.join(u" | "_s);
}

}  // namespace

class TestTrafficPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTestLanguage()); }

    // selected is the chosen row, -1 for none. In these rows, add is offered only when all three
    // fields are typed, and remove whenever a row is chosen.
    void offers_data() {
        QTest::addColumn<QString>("listen");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("add");
        QTest::addColumn<bool>("remove");
        QTest::newRow("all three typed")
            << u"8080"_s << u"10.0.0.1"_s << u"3128"_s << -1 << true << false;
        QTest::newRow("no listen port")
            << u""_s << u"10.0.0.1"_s << u"3128"_s << -1 << false << false;
        QTest::newRow("no address") << u"8080"_s << u""_s << u"3128"_s << 0 << false << true;
        QTest::newRow("no target port")
            << u"8080"_s << u"10.0.0.1"_s << u""_s << 2 << false << true;
    }
    void offers() {
        QFETCH(QString, listen);
        QFETCH(QString, ip);
        QFETCH(QString, port);
        QFETCH(int, selected);
        QFETCH(bool, add);
        QFETCH(bool, remove);
        const TrafficPageModel::Offer expected{add, remove};
        QCOMPARE(TrafficPageModel::offer(listen, ip, port, selected), expected);
    }

    // Each row fails one field check inside the model. Ports outside 1 to 65535, text that is not
    // a number, and a host name in place of an address all raise invalid_argument, and its text
    // starts with that field's translated message.
    void refusedBeforeTheDatabase_data() {
        QTest::addColumn<QString>("listen");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("messageKey");
        QTest::newRow("listen port 0")
            << u"0"_s << u"10.0.0.1"_s << u"80"_s << u"ErrTrafficListenPort"_s;
        QTest::newRow("listen port 65536")
            << u"65536"_s << u"10.0.0.1"_s << u"80"_s << u"ErrTrafficListenPort"_s;
        QTest::newRow("listen port no number")
            << u"http"_s << u"10.0.0.1"_s << u"80"_s << u"ErrTrafficListenPort"_s;
        QTest::newRow("target port 70000")
            << u"81"_s << u"10.0.0.1"_s << u"70000"_s << u"ErrTrafficMappedPort"_s;
        QTest::newRow("target is a name")
            << u"81"_s << u"proxy.example"_s << u"80"_s << u"ErrTrafficMappedIp"_s;
    }
    void refusedBeforeTheDatabase() {
        ZK_REQUIRE_DATABASE();
        QFETCH(QString, listen);
        QFETCH(QString, ip);
        QFETCH(QString, port);
        QFETCH(QString, messageKey);
        Boss b;
        TrafficPageModel page = b.page();
        try {
            page.add(listen, ip, port);
            QFAIL("the mapping was taken");
        } catch (const std::invalid_argument& e) {
            QVERIFY(QString::fromStdString(e.what()).startsWith(Translate(messageKey)));
        }
        // Reading again shows no mapping, so the refused input never reached the database.
        page.reread();
        QVERIFY(page.mappings().isEmpty());
    }

    void mappingsAreAddedAndRemoved() {
        ZK_REQUIRE_DATABASE();
        Boss b;
        TrafficPageModel page = b.page();
        // The leading space before the address is gone in the stored row, as the next comparison
        // shows.
        page.add(u"8080"_s, u" 192.168.0.1"_s, u"3128"_s);
        page.add(u"8081"_s, u"10.0.0.5"_s, u"80"_s);
        QCOMPARE(mappingsText(page.mappings()), u"8080>192.168.0.1:3128 | 8081>10.0.0.5:80"_s);
        // A second mapping on listen port 8080 is refused by the database as a duplicate, even
        // though its target is different.
        QCOMPARE(failureOf([&] { page.add(u"8080"_s, u"10.0.0.9"_s, u"1"_s); }),
                 DbError::Kind::Duplicate);
        page.remove(-1);  // nothing chosen: only read again
        QCOMPARE(page.mappings().size(), 2);
        // Removes the first row of the list read back, the 8080 mapping.
        page.remove(0);
        QCOMPARE(mappingsText(page.mappings()), u"8081>10.0.0.5:80"_s);
    }

    // Rows expecting 5.0 hold text the model does not accept, so the price stays at the fresh
    // club's 5. The comma row shows that a comma is taken as a decimal point.
    void pricesAreStoredAndInForceAtOnce_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("price");
        QTest::newRow("comma") << u"2,5"_s << 2.5;
        QTest::newRow("point") << u"0.75"_s << 0.75;
        QTest::newRow("emptied") << u""_s << 5.0;
        QTest::newRow("no number") << u"cheap"_s << 5.0;
        QTest::newRow("below zero") << u"-1"_s << 5.0;
    }
    void pricesAreStoredAndInForceAtOnce() {
        ZK_REQUIRE_DATABASE();
        QFETCH(QString, typed);
        QFETCH(double, price);
        Boss b;
        TrafficPageModel page = b.page();
        page.setPrice(typed);
        // The price must be both in the running options and in the stored key, so it is in force
        // without logging on again.
        QCOMPARE(b.core().options().TrafficCost, price);
        QCOMPARE(ParseMoney(b.gateway().ReadStoreValue(u"TrafficCost"_s, u"?"_s)), price);
    }

    void megabyteAndSwitch() {
        ZK_REQUIRE_DATABASE();
        Boss b;
        TrafficPageModel page = b.page();
        // A fresh club's megabyte matches the first choice. Choice 3 is stored as 838860 both in
        // memory and in the store.
        QCOMPARE(page.megabyteIndex(), 0);
        page.setMegabyte(3);
        QCOMPARE(b.core().options().TrafficByteInMB, 838860u);
        QCOMPARE(b.gateway().ReadStoreValue(u"TrafficByteInMB"_s, u"?"_s), u"838860"_s);
        b.core().options().TrafficByteInMB = 999;
        // A byte count matching none of the choices gives index -1.
        QCOMPARE(page.megabyteIndex(), -1);

        // Switching traffic control on writes "1" to the store but leaves the running flag alone.
        QVERIFY(!page.active());
        page.setActive(true);
        QCOMPARE(b.gateway().ReadStoreValue(u"ActivateTrafficControl"_s, u"?"_s), u"1"_s);
        QVERIFY(!b.core().options().trafficControl);  // only from the next logon
    }

    void pageShowsTheMappings() {
        ZK_REQUIRE_DATABASE();
        Boss b;
        b.page().add(u"8080"_s, u"192.168.0.1"_s, u"3128"_s);
        // Showing the page reads the mapping added above. With the fields empty and no row chosen,
        // both add and delete start disabled.
        TframeTraffic frame(b.core(), nullptr);
        frame.ShowPage(kTrafficPage);
        auto* list = frame.findChild<QTreeWidget*>(u"lvMappings"_s);
        auto* add = frame.findChild<QPushButton*>(u"butAddMapping"_s);
        QCOMPARE(list->topLevelItemCount(), 1);
        // Column 2 of the list shows the target address.
        QCOMPARE(list->topLevelItem(0)->text(2), u"192.168.0.1"_s);
        QVERIFY(!add->isEnabled());
        QVERIFY(!frame.findChild<QPushButton*>(u"butDeleteMapping"_s)->isEnabled());
        frame.findChild<QLineEdit*>(u"editListenPort"_s)->setText(u"8081"_s);
        frame.findChild<QLineEdit*>(u"editMappedIP"_s)->setText(u"10.0.0.1"_s);
        frame.findChild<QLineEdit*>(u"editMappedPort"_s)->setText(u"80"_s);
        QVERIFY(add->isEnabled());
        add->click();
        QCOMPARE(list->topLevelItemCount(), 2);
        // The fresh club's megabyte is shown as 1048576 bytes and its price as 5.
        QCOMPARE(frame.findChild<QComboBox*>(u"cbVarMB"_s)->currentText(), u"1048576"_s);
        QCOMPARE(frame.findChild<QLineEdit*>(u"editMBPrice"_s)->text(), u"5"_s);
    }
};

QTEST_MAIN(TestTrafficPage)
#include "tst_trafficpage.moc"
