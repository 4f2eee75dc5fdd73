// The cost engine: prices of spans, what money buys, rounding and packets.
#include "options/TOptions.h"
#include "support/RandomTariffs.h"
#include "tariffs/TariffBuilder.h"
#include "tariffs/TariffEngine.h"

#include <QtTest>

using namespace zk;
using zk::test::tariff;
using zk::test::variant;

namespace {

// 2026-12-14 is a Monday.
TDateTime monday(int hour, int minute = 0, int second = 0) {
    // The rows pass hours of 24 and more for later days, so monday(24 + 10) is Tuesday 10:00 and
    // monday(5 * 24 + 2) is Saturday 2:00.
    return TDateTime::encode(2026, 12, 14, hour, minute, second);
}

// Turns a length in days, the unit of TDateTime values and of their differences, into minutes: a
// day of 1.0 gives 1440 and an hour of 1/24 gives 60.
double minutes(double length) {
    return length * 1440;
}

}  // namespace

class TestTariffs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void spanCost_data();
    void spanCost();
    void endDays_data();
    void endDays();
    void relations_data();
    void relations();
    void moneyAndTime();
    void roundTime_data();
    void roundTime();
    void roundMoney_data();
    void roundMoney();
    void packets();
    void packetWindows_data();
    void packetWindows();
    void conditionParsing();
    void exactSumsBuyTheirSpan();
    void fastEndForMoneyMatchesTheScan();
};

void TestTariffs::spanCost_data() {
    QTest::addColumn<TTarif>("t");
    QTest::addColumn<TDateTime>("start");
    QTest::addColumn<TDateTime>("end");
    QTest::addColumn<double>("cost");
    const TTarif flat = tariff({variant(1, "0:00", "0:00", 60)});
    QTest::newRow("whole day, 90 minutes") << flat << monday(10) << monday(11, 30) << 90.0;
    // From 9:00 to 13:00 the cheaper window prices 10:00 to 12:00 at 30 an hour, 60 in all. The
    // whole-day variant prices the other two hours at 60 each, 120 in all, so the total is 180.
    QTest::newRow("cheaper window inside the span")
        << tariff({variant(1, "10:00", "12:00", 30), variant(2, "0:00", "0:00", 60)}) << monday(9)
        << monday(13) << 180.0;
    // From 22:00 to Tuesday 1:00 is 10800 seconds. One second is lost at midnight, which leaves
    // 10799 seconds at one sixtieth each, about 179.98.
    QTest::newRow("midnight loses the last fraction of a second")
        << flat << monday(22) << monday(25) << (3 * 3600 - 1) / 60.0;
    QTest::newRow("uncovered time is free")
        << tariff({variant(1, "10:00", "11:00", 60)}) << monday(9) << monday(13) << 60.0;
    // The Monday window from 20:00 to 8:00 covers 20:00 to Tuesday 6:00 of this span: ten hours,
    // less the second lost at midnight.
    QTest::newRow("night window from Monday into Tuesday")
        << tariff({variant(1, "20:00", "8:00", 60, "1")}) << monday(19) << monday(30)
        << (10 * 3600 - 1) / 60.0;
    // Days "1" name only Monday as a starting day, so Tuesday 19:00 to 22:00 falls in no window
    // and costs nothing.
    QTest::newRow("night window does not start on Tuesday")
        << tariff({variant(1, "20:00", "8:00", 60, "1")}) << monday(24 + 19) << monday(24 + 22)
        << 0.0;
    // As in the 0:00 to 0:00 rows below, a Monday window ending at 0:00 is expected to price
    // Tuesday: 10:00 to 12:00 at 60 an hour costs 120.
    QTest::newRow("20:00-0:00 on Monday covers all Tuesday")
        << tariff({variant(1, "20:00", "0:00", 60, "1")}) << monday(24 + 10) << monday(24 + 12)
        << 120.0;
    // A Monday window from 0:00 to 0:00 leaves Monday's own hours unpriced; the next row finds it
    // pricing Tuesday instead.
    QTest::newRow("0:00-0:00 on Monday covers nothing of Monday")
        << tariff({variant(1, "0:00", "0:00", 60, "1")}) << monday(10) << monday(12) << 0.0;
    QTest::newRow("0:00-0:00 on Monday covers Tuesday")
        << tariff({variant(1, "0:00", "0:00", 60, "1")}) << monday(24 + 10) << monday(24 + 12)
        << 120.0;
    // Forty-five minutes fail the condition of at least 60, so the cheap variant is passed over
    // and the span costs 45 at 60 an hour.
    QTest::newRow("condition not met by 45 minutes")
        << tariff(
               {variant(1, "0:00", "0:00", 10, "1234567", ">=/60"), variant(2, "0:00", "0:00", 60)})
        << monday(10) << monday(10, 45) << 45.0;
    QTest::newRow("condition met by 90 minutes")
        << tariff(
               {variant(1, "0:00", "0:00", 10, "1234567", ">=/60"), variant(2, "0:00", "0:00", 60)})
        << monday(10) << monday(11, 30) << 15.0;
    // Neither the 30 minutes before midnight nor the 40 after reach 60, but together they do.
    // Variant 1 therefore prices both halves at 60 an hour: 69 minutes 59 seconds, with one second
    // lost at midnight.
    QTest::newRow("both halves of a midnight span count for the condition")
        << tariff({variant(1, "0:00", "0:00", 60, "1234567", ">=/60"),
                   variant(2, "0:00", "0:00", 120)})
        << monday(23, 30) << monday(24, 40) << (29 * 60 + 59 + 40 * 60) / 60.0;
    QTest::newRow("equal condition") << tariff({variant(1, "0:00", "0:00", 6, "1234567", "=/30"),
                                                variant(2, "0:00", "0:00", 60)})
                                     << monday(10) << monday(10, 30) << 3.0;
    QTest::newRow("equal prices: the first wins, same total")
        << tariff({variant(1, "10:00", "12:00", 60), variant(2, "11:00", "13:00", 60)})
        << monday(10) << monday(13) << 180.0;
    QTest::newRow("zero-length window covers nothing")
        << tariff({variant(1, "10:00", "10:00", 60)}) << monday(9) << monday(11) << 0.0;
    QTest::newRow("no variants") << tariff({}) << monday(9) << monday(11) << 0.0;
    QTest::newRow("packets are never priced by the hour")
        << tariff({variant(1, "0:00", "0:00", 50, "1234567", "", true)}) << monday(9) << monday(11)
        << 0.0;
    QTest::newRow("malformed condition still applies")
        << tariff({variant(1, "0:00", "0:00", 60, "1234567", "~")}) << monday(9) << monday(10)
        << 60.0;
    // A span whose end comes before its start costs nothing rather than a negative sum.
    QTest::newRow("end before start") << flat << monday(11) << monday(10) << 0.0;
}

void TestTariffs::spanCost() {
    QFETCH(TTarif, t);
    QFETCH(TDateTime, start);
    QFETCH(TDateTime, end);
    QFETCH(double, cost);
    // SpanCost takes the end before the start, the same order as CostOfSpan below.
    QCOMPARE(SpanCost(t, end, start), cost);
}

void TestTariffs::endDays_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("days");
    QTest::addColumn<QString>("endDays");
    QTest::newRow("inside the day") << QStringLiteral("10:00") << QStringLiteral("12:00")
                                    << QStringLiteral("17") << QStringLiteral("17");
    // The window runs past midnight, so Monday's ends on Tuesday and Sunday's on Monday: days "17"
    // give "21".
    QTest::newRow("across midnight, Sunday to Monday")
        << QStringLiteral("20:00") << QStringLiteral("8:00") << QStringLiteral("17")
        << QStringLiteral("21");
    // Windows that end at 0:00, the whole-day one included, end on the next day: Monday "1" gives
    // "2".
    QTest::newRow("to midnight") << QStringLiteral("20:00") << QStringLiteral("0:00")
                                 << QStringLiteral("1") << QStringLiteral("2");
    QTest::newRow("whole day") << QStringLiteral("0:00") << QStringLiteral("0:00")
                               << QStringLiteral("1") << QStringLiteral("2");
}

void TestTariffs::endDays() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, days);
    QFETCH(QString, endDays);
    const TTarifVariants v = variant(1, from.toLatin1().constData(), to.toLatin1().constData(), 1,
                                     days.toLatin1().constData());
    QCOMPARE(v.endDays, endDays);
}

// As the row names read, WindowRelation gives 0 for a span that misses the window, 1 for one
// inside it, 2 for a window inside the span, 3 for a span that leaves it, 4 for one that enters
// it, and 5 for a span covering the gap of a window that crosses midnight.
void TestTariffs::relations_data() {
    QTest::addColumn<TTarifVariants>("v");
    QTest::addColumn<TDateTime>("s");
    QTest::addColumn<TDateTime>("e");
    QTest::addColumn<int>("relation");
    const TTarifVariants day = variant(1, "10:00", "12:00", 1);
    const TTarifVariants night = variant(1, "22:00", "6:00", 1);
    // A span equal to the window counts as inside it, not as containing it.
    QTest::newRow("in") << day << monday(10) << monday(12) << 1;
    QTest::newRow("window inside") << day << monday(9) << monday(13) << 2;
    QTest::newRow("leaves") << day << monday(11) << monday(13) << 3;
    QTest::newRow("enters") << day << monday(9) << monday(11) << 4;
    QTest::newRow("before") << day << monday(8) << monday(10) << 0;
    QTest::newRow("wrap: early part") << night << monday(1) << monday(5) << 1;
    QTest::newRow("wrap: late part") << night << monday(22, 30) << monday(23) << 1;
    // From 5:00 to 23:00 the span holds both the early part's 6:00 end and the late part's 22:00
    // start, which is the case numbered 5.
    QTest::newRow("wrap: covers the gap") << night << monday(5) << monday(23) << 5;
    QTest::newRow("wrap: leaves the early part") << night << monday(5) << monday(7) << 3;
    QTest::newRow("wrap: enters the late part") << night << monday(21) << monday(23) << 4;
    QTest::newRow("wrap: in the gap") << night << monday(7) << monday(21) << 0;
    QTest::newRow("packet on sale at its start")
        << variant(1, "10:00", "13:00", 1, "1234567", "", true) << monday(10) << monday(10) << 1;
}

void TestTariffs::relations() {
    QFETCH(TTarifVariants, v);
    QFETCH(TDateTime, s);
    QFETCH(TDateTime, e);
    QFETCH(int, relation);
    QCOMPARE(WindowRelation(v, s, e), relation);
}

void TestTariffs::moneyAndTime() {
    TOptions options;  // minimum 5, VIP 0 %
    const TTarif flat = tariff({variant(1, "0:00", "0:00", 60)});
    // Below the minimum of 5, a sum of 4.99 buys no time at all.
    QCOMPARE(TimeForMoney(flat, options, false, 4.99, monday(10)), 0.0);
    QCOMPARE(minutes(TimeForMoney(flat, options, false, 30, monday(10))), 30.0);
    options.VIPk = 50;
    // A VIP surcharge of 50 % makes the hour cost 90, so 30 buys 20 minutes.
    QCOMPARE(minutes(TimeForMoney(flat, options, true, 30, monday(10))), 20.0);
    QCOMPARE(CostOfSpan(flat, options, true, monday(10, 20), monday(10)), 30.0);
    // A span of no length still costs the minimum of 5. Below, 10 minutes and one second round up
    // to 11 minutes, which cost 11 at one per minute.
    QCOMPARE(CostOfSpan(flat, options, false, monday(10), monday(10)), 5.0);
    // A length is rounded up to the tariff's step before it is priced.
    QCOMPARE(CostOfSpan(flat, options, false, monday(10, 10, 1), monday(10)), 11.0);
    // Money that outlasts every variant buys the latest minute.
    const TTarif short1 = tariff({variant(1, "10:00", "11:00", 60)});
    // Only 10:00 to 11:00 costs money, far less than 1000, so the end falls 1439 minutes after
    // 9:00, a minute short of a whole day.
    QCOMPARE(EndForMoney(short1, 1000, monday(9)), TDateTime{monday(9).value + 1439 / 1440.0});
    QCOMPARE(EndForMoney(short1, 0, monday(9)), monday(9));
}

void TestTariffs::roundTime_data() {
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("rounded");
    QTest::newRow("up, exact") << 60 << 1 << 60 << 60;
    QTest::newRow("up, a second over") << 60 << 1 << 61 << 120;
    QTest::newRow("down") << 60 << -1 << 119 << 60;
    // Rounding up turns a zero length into one whole step, while rounding down keeps it at zero.
    QTest::newRow("up from nothing") << 60 << 1 << 0 << 60;
    QTest::newRow("down from nothing") << 60 << -1 << 0 << 0;
    // Rounding 23:30 up to the hour would give 24:00; the result is held at 23:59 instead.
    QTest::newRow("24 hours or more") << 3600 << 1 << 23 * 3600 + 1800 << 23 * 3600 + 59 * 60;
    QTest::newRow("step 0 keeps the seconds") << 0 << 1 << 61 << 61;
}

void TestTariffs::roundTime() {
    QFETCH(int, step);
    QFETCH(int, direction);
    QFETCH(int, seconds);
    QFETCH(int, rounded);
    QCOMPARE(SecondsOf(RoundTime(step, direction, seconds / 86400.0)), rounded);
}

void TestTariffs::roundMoney_data() {
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("direction");
    QTest::addColumn<double>("sum");
    QTest::addColumn<double>("rounded");
    QTest::newRow("exact stays") << 10.0 << 1 << 20.0 << 20.0;
    QTest::newRow("up") << 10.0 << 1 << 21.0 << 30.0;
    QTest::newRow("down") << 10.0 << -1 << 29.0 << 20.0;
    // 8.4 has no exact binary form, yet on a step of 0.1 it must stay 8.4 and not creep up to 8.5.
    QTest::newRow("cents exact") << 0.1 << 1 << 8.4 << 8.4;
    QTest::newRow("cents up") << 0.1 << 1 << 8.41 << 8.5;
    QTest::newRow("step 0") << 0.0 << 1 << 8.41 << 8.41;
}

void TestTariffs::roundMoney() {
    QFETCH(double, step);
    QFETCH(int, direction);
    QFETCH(double, sum);
    QFETCH(double, rounded);
    // The rounded sum is a double, so it is compared within 1e-9; the message prints the engine's
    // value when it misses.
    QVERIFY2(qAbs(RoundMoney(step, direction, sum) - rounded) < 1e-9,
             qPrintable(QString::number(RoundMoney(step, direction, sum))));
}

void TestTariffs::packets() {
    TOptions options;
    options.VIPk = 15;
    const TTarif t = tariff(
        {variant(7, "22:00", "6:00", 100, "5", "", true),
         variant(8, "10:00", "13:00", 40, "1234567", "", true), variant(9, "10:00", "11:00", 60)},
        60, 10);
    QCOMPARE(minutes(PacketStart(t, 7)), 22.0 * 60);
    QCOMPARE(minutes(PacketLength(t, 7)), 8.0 * 60);
    QCOMPARE(minutes(PacketLength(t, 8)), 3.0 * 60);
    QCOMPARE(PacketLength(t, 9), 0.0);
    QCOMPARE(PacketPrice(t, options, 7, false), 100.0);
    // The VIP price adds 15 % to 100, giving 115, and the money step of 10 rounds that up to 120.
    QCOMPARE(PacketPrice(t, options, 7, true), 120.0);
    QCOMPARE(PacketPrice(t, options, 99, false), 0.0);
    QCOMPARE(PacketName(t, 8), QStringLiteral("v8"));
    // The 10:00 to 13:00 packet is on sale at its start and at 13:00 itself but not a minute
    // later. The ordinary variant is not on sale even inside its window.
    QVERIFY(PacketOnSale(t.variants[1], monday(10)));
    QVERIFY(PacketOnSale(t.variants[1], monday(13)));
    QVERIFY(!PacketOnSale(t.variants[1], monday(13, 1)));
    QVERIFY(!PacketOnSale(t.variants[2], monday(10, 30)));
    // Friday's night packet, asked on Saturday morning, began yesterday.
    const TDateTime saturday = monday(5 * 24 + 2);
    // Saturday 2:00 lies inside the window that began on Friday at 22:00.
    QVERIFY(PacketStartedYesterday(t, 7, saturday));
    QVERIFY(!PacketStartedYesterday(t, 7, monday(2)));
    // Bought on Friday at 23:30, Friday's night packet runs to Saturday morning.
    QVERIFY(!PacketStartedYesterday(t, 7, monday(4 * 24 + 23, 30)));
    QVERIFY(PacketStartedYesterday(t, 7, monday(5 * 24 + 5, 59)));
    // At 9:00 today's 10:00 start is still ahead, so the latest start was yesterday's; at 11:00 it
    // is today's.
    QVERIFY(PacketStartedYesterday(t, 8, monday(9)));
    QVERIFY(!PacketStartedYesterday(t, 8, monday(11)));
}

void TestTariffs::packetWindows_data() {
    QTest::addColumn<TTarifVariants>("packet");
    QTest::addColumn<TDateTime>("now");
    QTest::addColumn<TDateTime>("start");
    QTest::addColumn<TDateTime>("end");
    const TTarifVariants night = variant(7, "22:00", "6:00", 100, "5", "", true);
    const TTarifVariants wholeDay = variant(8, "0:00", "0:00", 100, "1234567", "", true);
    const TTarifVariants tuesday = variant(9, "0:00", "0:00", 100, "1", "", true);
    const auto row = [](const char* name, const TTarifVariants& v, TDateTime now, TDateTime start,
                        TDateTime end) { QTest::newRow(name) << v << now << start << end; };
    row("Friday's night, bought that night", night, monday(4 * 24 + 23, 30), monday(4 * 24 + 22),
        monday(5 * 24 + 6));
    // Bought at Saturday 2:00, the night packet still gets Friday's window rather than one that
    // starts on Saturday night.
    row("Friday's night, bought after midnight", night, monday(5 * 24 + 2), monday(4 * 24 + 22),
        monday(5 * 24 + 6));
    // The desk sold it with its end already past.
    row("the whole day", wholeDay, monday(15), monday(0), monday(24));
    row("the whole day, at its first second", wholeDay, monday(0), monday(0), monday(24));
    // The Monday whole-day packet covers Tuesday, as the SpanCost rows also have it. Asked on
    // Tuesday at 23:00, its window is Tuesday 0:00 to Wednesday 0:00.
    row("the whole day after Monday", tuesday, monday(24 + 23), monday(24), monday(48));
}

void TestTariffs::packetWindows() {
    QFETCH(TTarifVariants, packet);
    QFETCH(TDateTime, now);
    const TTarif t = tariff({packet});
    // Checks first that the packet is on sale at the row's moment, so that no row tests the window
    // of a packet that is not on sale.
    QVERIFY(PacketOnSale(t.variants[0], now));
    const PacketWindow window = PacketWindowAt(t, packet.id, now);
    QFETCH(TDateTime, start);
    QFETCH(TDateTime, end);
    QCOMPARE(window.start.toQDateTime(), start.toQDateTime());
    QCOMPARE(window.end.toQDateTime(), end.toQDateTime());
}

void TestTariffs::conditionParsing() {
    TTarifVariants v;
    v.setCondition(QStringLiteral(">=/90"));
    QVERIFY(v.hasCondition);
    QCOMPARE(v.conditionOperator, QStringLiteral(">="));
    QCOMPARE(v.conditionMinutes, 90);
    // Minutes that are not a number fall back to 60.
    v.setCondition(QStringLiteral("=/abc"));
    QCOMPARE(v.conditionMinutes, 60);
    v.setCondition(QString());
    QVERIFY(!v.hasCondition);
}

void TestTariffs::exactSumsBuyTheirSpan() {
    // Prices of 66 and 78 an hour are 110 and 130 hundredths a minute: the exact price of every
    // span of whole minutes is known in integers, while binary fractions miss it by a hair.
    const TTarif twoWindows =
        tariff({variant(1, "0:00", "14:00", 66), variant(2, "14:00", "0:00", 78)});
    // Gives the exact price in hundredths of k minutes from the start. The minute of the day is
    // rounded from the start's fraction of a day and wrapped past midnight by % 1440; minutes
    // before 14:00 cost 110 and later ones 130. From 13:07, sixty minutes cost 53 × 110 + 7 × 130
    // = 6740.
    const auto hundredths = [](TDateTime start, int k) {
        qint64 sum = 0;
        for (int m = 0; m < k; ++m) {
            const int minuteOfDay =
                int(std::lround(minutes(start.value - std::floor(start.value)))) + m;
            sum += (minuteOfDay % 1440) < 14 * 60 ? 110 : 130;
        }
        return sum;
    };
    // The starts lie before, around and well before 14:00, plus one at 23:01. Spans of up to 600
    // minutes therefore cross the border between the two windows and, from 23:01, midnight too.
    for (const TDateTime start : {monday(12), monday(13, 7), monday(9, 59), monday(23, 1)}) {
        for (int k = 1; k <= 600; ++k) {
            // Dividing the exact hundredths by 100 gives the nearest double, which can lie a hair
            // to either side of the true sum.
            const double money = double(hundredths(start, k)) / 100.0;
            const int fast = qRound(minutes(EndForMoney(twoWindows, money, start) - start));
            const int scan =
                qRound(minutes(EndForMoneyReference(twoWindows, money, start) - start));
            if (fast != k || scan != k) {
                QFAIL(qPrintable(QStringLiteral("%1 from %2 should buy %3 min: fast %4, scan %5")
                                     .arg(money)
                                     .arg(start.toQDateTime().toString(Qt::ISODate))
                                     .arg(k)
                                     .arg(fast)
                                     .arg(scan)));
            }
        }
    }
    // 500 at 60 an hour buys 8:20 to the minute, and the time rounding keeps it.
    const TTarif flat = tariff({variant(1, "0:00", "0:00", 60)}, 300);
    TOptions options;
    options.StartMoneyMinimum = 500;
    // At one per minute, 500 buys 500 minutes, a whole number of 300-second steps, so the time
    // rounding leaves it at 500.
    QCOMPARE(qRound(minutes(TimeForMoney(flat, options, false, 500, monday(12)))), 500);
}

void TestTariffs::fastEndForMoneyMatchesTheScan() {
    // On random tariffs, starts and sums the fast search must find exactly the minute the full
    // scan finds.
    QRandomGenerator random(20261213);
    // The fixed seed gives the same 3000 purchases on every run, so a failing round can be
    // replayed by its number.
    for (int round = 0; round < 3000; ++round) {
        const test::RandomPurchase p = test::randomPurchase(random, round);
        const TDateTime fast = EndForMoney(p.tariff, p.money, p.start);
        const TDateTime reference = EndForMoneyReference(p.tariff, p.money, p.start);
        // The moments themselves must be equal, not just the rounded minutes that the message
        // shows.
        if (fast != reference) {
            QFAIL(qPrintable(QStringLiteral("round %1: money %2 from %3: fast %4 min, scan %5 min")
                                 .arg(round)
                                 .arg(p.money)
                                 .arg(p.start.toQDateTime().toString(Qt::ISODateWithMs))
                                 .arg(qRound(minutes(fast - p.start)))
                                 .arg(qRound(minutes(reference - p.start)))));
        }
    }
}

QTEST_GUILESS_MAIN(TestTariffs)
#include "tst_tariffs.moc"
