// The account screen with a packet chosen: no sum, the packet's window and price as the server
// gave them, and a button that buys it at that price.
#include "zkcl/ui/ClientScreens.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace zk;
using namespace zk::cl;
using namespace zk::cl::test;
using namespace Qt::StringLiterals;

class TestPacketOrder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void packetNeedsNoSum_data();
    void packetNeedsNoSum();
};

void TestPacketOrder::packetNeedsNoSum_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("offer");
    QTest::addColumn<QString>("buy");
    QTest::newRow("en") << u"en"_s << u"From 14.12 22:00 to 15.12 06:00 for 8.10, 10% off"_s
                        << u"&Buy for 8.10"_s;
    QTest::newRow("ru") << u"ru"_s << u"С 14.12 22:00 до 15.12 06:00 за 8.10, скидка 10%"_s
                        << u"&Купить за 8.10"_s;
}

void TestPacketOrder::packetNeedsNoSum() {
    QFETCH(QString, language);
    QFETCH(QString, offer);
    QFETCH(QString, buy);
    ClientScreens screens(language);
    screens.hear({u"auth_gostate1=0"_s, u"auth_gostate2=100/Alex/7/10"_s,
                  u"auth_rettarifs2=Day/Day-night"_s, u"zk_packets=Day-night"_s});
    auto* tariffs = screens.lock.findChild<QListWidget*>(u"lwTariffs"_s);
    auto* sum = screens.lock.findChild<QLineEdit*>(u"edSum"_s);
    auto* cost = screens.lock.findChild<QPushButton*>(u"butCost"_s);
    auto* order = screens.lock.findChild<QPushButton*>(u"butOrder"_s);
    QVERIFY(tariffs && sum && cost && order);
    QVERIFY(sum->isVisibleTo(&screens.lock));
    screens.sent.clear();

    // Chosen, the packet asks its price at once and hides what a sum needs.
    tariffs->setCurrentRow(1);
    QCOMPARE(screens.sent, QStringList{u"auth_querycosttime2=Day-night/"_s});
    QVERIFY(!sum->isVisibleTo(&screens.lock));
    QVERIFY(!cost->isVisibleTo(&screens.lock));
    QVERIFY(!order->isEnabled());

    screens.hear({u"auth_retcosttime2=2026-12-14-22-0-0/2026-12-15-6-0-0/10/8.10"_s});
    const Shown shown = screens.shown(u"lblCost"_s);
    QCOMPARE(shown.text, offer);
    QVERIFY(shown.plain);
    QCOMPARE(order->text(), buy);
    QVERIFY(order->isEnabled());
    order->click();
    QCOMPARE(screens.sent.last(), u"auth_ordergo2=Day-night/8.10"_s);

    // Back on the tariff, the sum is asked for again and the packet's price is gone.
    tariffs->setCurrentRow(0);
    QVERIFY(sum->isVisibleTo(&screens.lock));
    QVERIFY(!screens.shown(u"lblCost"_s).text.contains(u"8.10"_s));
    QVERIFY(!order->text().contains(u"8.10"_s));
}

QTEST_MAIN(TestPacketOrder)
#include "tst_packetorder.moc"
