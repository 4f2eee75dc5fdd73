// Where the Tarif object's model and the server's tariff engine agree (windows without
// overlaps, periods shorter than a day), they charge the same.
#include "tariffs/TariffEngine.h"
#include "tariffs/TariffTable.h"
#include "zkresource/DurationText.h"

#include <QtTest>

using namespace zk::com::testing;

namespace {

// serverVariant fills every field before deriveEndDays is called, so the derived end days are
// computed from the finished start, stop and daysOfWeek.
zk::TTarifVariants serverVariant(int id, const char* from, const char* to, double cost,
                                 const char* days) {
    zk::TTarifVariants v;
    v.id = id;
    v.name = QStringLiteral("v%1").arg(id);
    v.start = zk::parseTimeOfDay(QLatin1String(from));
    v.stop = zk::parseTimeOfDay(QLatin1String(to));
    v.cost = cost;
    v.daysOfWeek = QLatin1String(days);
    v.deriveEndDays();
    return v;
}

// The same week in both models: on every day, 60 an hour from 08:00 to 20:00 and 30 an hour
// from 20:00 to 08:00 the next morning.
zk::TTarif serverTariff() {
    zk::TTarif tariff;
    tariff.id = 1;
    // The second variant stops at 08:00, before its 20:00 start, so each night runs over midnight
    // into the next day.
    tariff.variants = {serverVariant(1, "08:00", "20:00", 60, "1234567"),
                       serverVariant(2, "20:00", "08:00", 30, "1234567")};
    return tariff;
}

// Each day gets two lines of the Tarif object's text: the day window, and a night window that ends
// on the following day. day % 7 + 1 wraps Sunday to Monday, so day 7 yields "7 20:00 1 08:00 30 0
// 0 night".
zk::com::TarifEngine objectTariff() {
    QStringList durations;
    for (int day = 1; day <= 7; ++day) {
        durations << QStringLiteral("%1 08:00 %1 20:00 60 0 0 day").arg(day)
                  << QStringLiteral("%1 20:00 %2 08:00 30 0 0 night").arg(day).arg(day % 7 + 1);
    }
    // The per-day lines are joined with ';', the separator the Duration text is read with.
    return engineOf(durations.join(QLatin1Char(';')));
}

// The object's DATE is wrapped as the server's TDateTime, so both engines are asked about the same
// moment.
zk::TDateTime serverMoment(zk::com::DATE date) {
    return zk::TDateTime{date};
}

}  // namespace

class TestServerPrices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void samePrice_data();
    void samePrice();
    void sameOverADay();
};

// Worked prices: 07:00 to 09:00 is one hour at 30 plus one at 60, so 90. 19:30 to 21:00 is half an
// hour at 60 plus one hour at 30, so 60. 23:00 to 01:30 is 2.5 hours at 30, so 75. Sunday 22:00 to
// Monday 09:00 is ten night hours (300) plus one day hour (60), so 360. One minute at 60 an hour
// is 1.
void TestServerPrices::samePrice_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<double>("expected");
    QTest::newRow("inside the day window") << "2026-12-15 10:00"
                                           << "2026-12-15 11:30" << 90.0;
    QTest::newRow("from night into day") << "2026-12-15 07:00"
                                         << "2026-12-15 09:00" << 90.0;
    QTest::newRow("from day into night") << "2026-12-15 19:30"
                                         << "2026-12-15 21:00" << 60.0;
    QTest::newRow("over midnight") << "2026-12-15 23:00"
                                   << "2026-12-16 01:30" << 75.0;
    QTest::newRow("over the week's end") << "2026-12-20 22:00"
                                         << "2026-12-21 09:00" << 360.0;
    QTest::newRow("a minute") << "2026-12-18 12:00"
                              << "2026-12-18 12:01" << 1.0;
}

void TestServerPrices::samePrice() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(double, expected);
    // SpanCost takes the end first, then the start.
    const double server =
        zk::SpanCost(serverTariff(), serverMoment(at(to)), serverMoment(at(from)));
    zk::com::TarifEngine object = objectTariff();
    const auto price = object.calculateCost(at(from), at(to));
    // An empty result would be the engine refusing to price the period, and the check fails on it.
    QVERIFY(price);
    // The server's cut at midnight drops the last millisecond's second: within a cent.
    QVERIFY2(std::abs(server - expected) < 0.01, qPrintable(QString::number(server)));
    // The object's price must match exactly, while the server's only has to come within 0.01.
    QCOMPARE(double(*price), expected);
}

// Sweeps every start on Monday in 10-minute steps (144 starts) against lengths 10, 60, … 1160
// minutes (24 lengths), giving 3456 periods. Each is priced by both engines and the first
// disagreement over 0.01 is reported.
void TestServerPrices::sameOverADay() {
    const zk::TTarif server = serverTariff();
    zk::com::TarifEngine object = objectTariff();
    const zk::com::DATE monday = at(QStringLiteral("2026-12-14 00:00"));
    for (int start = 0; start < 24 * 60; start += 10) {
        for (int length = 10; length < 20 * 60; length += 50) {
            // DATE counts days, so minutes are divided by 1440. A start of 90 minutes is 0.0625,
            // which is 01:30.
            const zk::com::DATE from = monday + start / 1440.0;
            const zk::com::DATE to = from + length / 1440.0;
            const double expected = zk::SpanCost(server, serverMoment(to), serverMoment(from));
            const auto price = object.calculateCost(from, to);
            QVERIFY(price);
            if (std::abs(double(*price) - expected) > 0.01) {
                QFAIL(qPrintable(QStringLiteral("from minute %1 for %2 minutes: %3 against %4")
                                     .arg(start)
                                     .arg(length)
                                     .arg(double(*price))
                                     .arg(expected)));
            }
        }
    }
}

// The appless main creates no QApplication, since the tests need no event loop.
QTEST_APPLESS_MAIN(TestServerPrices)
#include "tst_serverprices.moc"
