// The Tarif object's weekly engine: prices of periods, the end that money reaches, the packets
// on offer, and the limits of its tables.
#include "zkresource/DurationText.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>

using namespace zk::com;
using namespace zk::com::testing;

namespace {

// 2026-12-14 is a Monday; the week's days follow it.
const QString kTuesdayDay = QStringLiteral("2 08:00 2 20:00 60 0 0 day");
// A runs 12:00 to 23:00 at 60 with priority 0. B runs 18:00 to 20:00 at 30 with priority 5, so B
// sits inside A and outranks it.
const QString kFridayWithBreak =
    QStringLiteral("5 12:00 5 23:00 60 0 0 A; 5 18:00 5 20:00 30 0 5 B");
// The 1 before the priority makes P1 a packet. Its 100 is charged once, and only when the period
// covers the whole of 10:00 to 12:00.
const QString kSaturdayPacket = QStringLiteral("6 10:00 6 12:00 100 1 0 P1");
// One window for the whole week, its end written as the last second of Sunday.
const QString kWholeWeek = QStringLiteral("1 00:00 7 23:59:59 60 0 0 week");

}  // namespace

class TestTarifEngine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cost_data();
    void cost();
    void timeEnd_data();
    void timeEnd();
    void variants_data();
    void variants();
    void details();
    void durationTableIsBounded();
    void segmentTableIsBounded();
    void anyInputGivesAnAnswerOrARefusal();
};

void TestTarifEngine::cost_data() {
    QTest::addColumn<QString>("durations");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<float>("expected");

    QTest::newRow("an hour and a half inside one window") << kTuesdayDay << "2026-12-15 10:00"
                                                          << "2026-12-15 11:30" << 90.0f;
    QTest::newRow("time outside every window is free") << kTuesdayDay << "2026-12-15 20:00"
                                                       << "2026-12-15 22:00" << 0.0f;
    // The window starts at 08:00, so only 08:00 to 09:00 counts, giving 60.
    QTest::newRow("a period is clipped to the window") << kTuesdayDay << "2026-12-15 07:00"
                                                       << "2026-12-15 09:00" << 60.0f;
    QTest::newRow("equal start and end cost nothing") << kTuesdayDay << "2026-12-15 10:00"
                                                      << "2026-12-15 10:00" << 0.0f;
    // A window whose start and end are equal charges nothing, rather than being read as a full
    // week.
    QTest::newRow("a window of no length is not a whole week") << "2 08:00 2 08:00 60 0 0 z"
                                                               << "2026-12-15 07:00"
                                                               << "2026-12-15 09:00" << 0.0f;
    // A charges 17:00 to 18:00 (60), B charges 18:00 to 20:00 (2 × 30 = 60), and A charges 20:00
    // to 21:00 (60), for 180 in all.
    QTest::newRow("higher priority inside: split in three")
        << kFridayWithBreak << "2026-12-18 17:00"
        << "2026-12-18 21:00" << 180.0f;
    // A charges 17:00 to 18:00 (60) and B charges 18:00 to 19:00 (30), giving 90.
    QTest::newRow("higher priority over the end: cut back")
        << kFridayWithBreak << "2026-12-18 17:00"
        << "2026-12-18 19:00" << 90.0f;
    // B charges 19:00 to 20:00 (30) and A charges 20:00 to 21:00 (60), giving 90.
    QTest::newRow("higher priority over the start: cut forward")
        << kFridayWithBreak << "2026-12-18 19:00"
        << "2026-12-18 21:00" << 90.0f;
    // The whole hour lies inside B, so only 30 is charged and A adds nothing.
    QTest::newRow("lower priority inside the higher: removed")
        << kFridayWithBreak << "2026-12-18 18:30"
        << "2026-12-18 19:30" << 30.0f;
    QTest::newRow("a packet inside the period adds its price")
        << kSaturdayPacket << "2026-12-19 09:00"
        << "2026-12-19 13:00" << 100.0f;
    // The period starts at 10:30, inside the packet, so the packet is not covered and costs
    // nothing.
    QTest::newRow("a packet cut by the period adds nothing")
        << kSaturdayPacket << "2026-12-19 10:30"
        << "2026-12-19 13:00" << 0.0f;
    // Tuesday is charged from 10:00 to 20:00, which is 10 hours at 60, or 600. Wednesday has no
    // window, so nothing is added.
    QTest::newRow("a day and a half hour") << kTuesdayDay << "2026-12-15 10:00"
                                           << "2026-12-16 11:30" << 600.0f;
    // The expectation is again 600: the window of Tuesday the 22nd, though inside the period, adds
    // nothing to it.
    QTest::newRow("eight days and a half hour cost the same") << kTuesdayDay << "2026-12-15 10:00"
                                                              << "2026-12-23 11:30" << 600.0f;
    // Sunday 23:00 to Monday 01:00 meets Monday's morning window for one hour at 30.
    QTest::newRow("a period over the week's end meets the week's start")
        << "1 00:00 1 08:00 30 0 0 morning"
        << "2026-12-20 23:00"
        << "2026-12-21 01:00" << 30.0f;
    // The window wraps from Sunday 22:00 to Monday 02:00. Monday 01:00 to 03:00 overlaps it for
    // one hour, giving 60.
    QTest::newRow("a period at the week's start meets a window over its end")
        << "7 22:00 1 02:00 60 0 0 night"
        << "2026-12-14 01:00"
        << "2026-12-14 03:00" << 60.0f;
    // The evening window charges 23:00 to midnight (60), and the morning window charges midnight
    // to 01:00 (30), for 90.
    QTest::newRow("a window over the week's end is not stretched to the period's end")
        << "7 18:00 1 00:00 60 0 0 evening; 1 00:00 1 08:00 30 0 0 morning"
        << "2026-12-20 23:00"
        << "2026-12-21 01:00" << 90.0f;
    // Two hours at 60 give 120. The week window counts the hour on each side of midnight.
    QTest::newRow("the whole week over the week's end: both hours")
        << kWholeWeek << "2026-12-20 23:00"
        << "2026-12-21 01:00" << 120.0f;
    // An end of 23:59:59 counts as midnight, so the whole day is charged: 24 × 60 = 1440.
    QTest::newRow("a window that ends at 23:59:59 reaches midnight")
        << "2 00:00 2 23:59:59 60 0 0 tuesday"
        << "2026-12-15 00:00"
        << "2026-12-16 00:00" << 1440.0f;
    // Tuesday 00:00 to Monday 23:59:59 covers the whole week, so Monday 10:00 to 11:00 costs 60.
    QTest::newRow("a whole week that starts on Tuesday is no empty window")
        << "2 00:00 1 23:59:59 60 0 0 week"
        << "2026-12-14 10:00"
        << "2026-12-14 11:00" << 60.0f;
    // Only 22:00 to 23:00 lies in the Sunday window, giving 60.
    QTest::newRow("a Sunday window is not stretched into Monday") << "7 20:00 7 23:00 60 0 0 sunday"
                                                                  << "2026-12-20 22:00"
                                                                  << "2026-12-21 02:00" << 60.0f;
    // 2.5 hours at 30 is 75.
    QTest::newRow("a night window over midnight") << "2 20:00 3 08:00 30 0 0 night"
                                                  << "2026-12-15 23:00"
                                                  << "2026-12-16 01:30" << 75.0f;
}

void TestTarifEngine::cost() {
    QFETCH(QString, durations);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(float, expected);
    TarifEngine engine = engineOf(durations);
    const auto price = engine.calculateCost(at(from), at(to));
    QVERIFY(price);
    QCOMPARE(*price, expected);
}

void TestTarifEngine::timeEnd_data() {
    QTest::addColumn<QString>("durations");
    QTest::addColumn<QString>("from");
    QTest::addColumn<float>("money");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no money: the start")
        << kTuesdayDay << "2026-12-15 10:00" << 0.0f << "2026-12-15 10:00";
    // 30 buys half an hour at 60 an hour.
    QTest::newRow("half an hour's money")
        << kTuesdayDay << "2026-12-15 10:00" << 30.0f << "2026-12-15 10:30";
    // 60 pays for 19:00 to 20:00, and the other 30 buys one night hour at 30, ending at 21:00.
    QTest::newRow("money runs through a cheaper window")
        << kTuesdayDay + QStringLiteral("; 2 20:00 3 08:00 30 0 0 night") << "2026-12-15 19:00"
        << 90.0f << "2026-12-15 21:00";
    // 45 at 30 an hour is 1.5 hours from 23:00, which ends at 00:30.
    QTest::newRow("past midnight within the same window")
        << "2 20:00 3 08:00 30 0 0 night"
        << "2026-12-15 23:00" << 45.0f << "2026-12-16 00:30";
    // Nothing is charged from Tuesday 22:00 until Wednesday 08:00. Then 30 buys half an hour at
    // 60.
    QTest::newRow("a window that starts the next day")
        << "3 08:00 3 10:00 60 0 0 w"
        << "2026-12-15 22:00" << 30.0f << "2026-12-16 08:30";
    QTest::newRow("the whole week's money runs over the week's end")
        << kWholeWeek << "2026-12-20 23:30" << 60.0f << "2026-12-21 00:30";
    // 06:00 to 08:00 is free, so 60 ends one charged hour later, at 09:00.
    QTest::newRow("free time before the window is skipped")
        << kTuesdayDay << "2026-12-15 06:00" << 60.0f << "2026-12-15 09:00";
    // The next day sells only 10 × 60 = 600. The end is capped one day after the start.
    QTest::newRow("more money than the next day sells")
        << kTuesdayDay << "2026-12-15 10:00" << 10000.0f << "2026-12-16 10:00";
    // With no windows, nothing is ever charged, and the end falls one day after the start.
    QTest::newRow("no window at all") << ""
                                      << "2026-12-15 10:00" << 5.0f << "2026-12-16 10:00";
    // At price 0 the money never runs out, so the end is the one-day cap rather than an undefined
    // time.
    QTest::newRow("a zero price gives no undefined time")
        << "2 08:00 2 20:00 0 0 0 free"
        << "2026-12-15 10:00" << 5.0f << "2026-12-16 10:00";
    // With negative money the end stays at the start.
    QTest::newRow("negative money at a zero price stays at the window")
        << "2 08:00 2 20:00 0 0 0 free"
        << "2026-12-15 10:00" << -5.0f << "2026-12-15 10:00";
}

void TestTarifEngine::timeEnd() {
    QFETCH(QString, durations);
    QFETCH(QString, from);
    QFETCH(float, money);
    QFETCH(QString, expected);
    TarifEngine engine = engineOf(durations);
    const auto end = engine.calculateTimeEnd(at(from), money);
    QVERIFY(end);
    // Ends are compared as formatted text, so two DATEs that format alike pass.
    QCOMPARE(QString::fromStdString(formatDate(*end)),
             QString::fromStdString(formatDate(at(expected))));
}

void TestTarifEngine::variants_data() {
    QTest::addColumn<QString>("durations");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("expected");

    // A packet is offered only strictly inside its window. Names come out wrapped in angle
    // brackets and joined with nothing between them.
    QTest::newRow("inside the packet") << kSaturdayPacket << "2026-12-19 11:00"
                                       << "<P1>";
    QTest::newRow("at its exact start") << kSaturdayPacket << "2026-12-19 10:00"
                                        << "";
    QTest::newRow("at its exact end") << kSaturdayPacket << "2026-12-19 12:00"
                                      << "";
    // Hourly windows, whose packet flag is 0, are never listed.
    QTest::newRow("hourly windows are no packets")
        << kTuesdayDay + QStringLiteral("; ") + kSaturdayPacket << "2026-12-15 11:00"
        << "";
    QTest::newRow("two packets in table order")
        << kSaturdayPacket + QStringLiteral("; 6 09:00 6 13:00 150 1 0 P2") << "2026-12-19 11:00"
        << "<P1><P2>";
    // The packet wraps from Sunday 22:00 to Monday 06:00, so Monday 01:00 is inside it.
    QTest::newRow("a packet over the week's end, seen on Monday") << "7 22:00 1 06:00 200 1 0 night"
                                                                  << "2026-12-14 01:00"
                                                                  << "<night>";
}

void TestTarifEngine::variants() {
    QFETCH(QString, durations);
    QFETCH(QString, now);
    QFETCH(QString, expected);
    const TarifEngine engine = engineOf(durations);
    QCOMPARE(QString::fromStdU16String(engine.durationsVariants(at(now))), expected);
}

// Two durations are named P1. At 09:30 only the 09:00 to 13:00 one (150) covers the moment. At
// 11:00 both do, and the one added first (100) is returned.
void TestTarifEngine::details() {
    const TarifEngine engine = engineOf(kTuesdayDay + QStringLiteral("; ") + kSaturdayPacket +
                                        QStringLiteral("; 6 09:00 6 13:00 150 1 0 P1"));
    const Duration* found = engine.durationDetails(u"P1", at(QStringLiteral("2026-12-19 09:30")));
    QVERIFY(found);
    QCOMPARE(found->cost, 150.0f);
    QCOMPARE(found->dayStart, 6);
    found = engine.durationDetails(u"P1", at(QStringLiteral("2026-12-19 11:00")));
    QVERIFY(found);
    QCOMPARE(found->cost, 100.0f);
    QCOMPARE(engine.durationDetails(u"day", at(QStringLiteral("2026-12-15 12:00")))->cost, 60.0f);
    // durationDetails returns null when the named duration does not cover the moment, and also for
    // an unknown name.
    QVERIFY(!engine.durationDetails(u"day", at(QStringLiteral("2026-12-16 12:00"))));
    QVERIFY(!engine.durationDetails(u"nope", at(QStringLiteral("2026-12-19 11:00"))));
}

// After 100 adds each further add reports TableFull, and the size then equals kMaxDurations. The
// same duration is accepted again and again, so duplicates count towards the limit.
void TestTarifEngine::durationTableIsBounded() {
    TarifEngine engine;
    const Duration hour = duration(QStringLiteral("1 10:00 1 11:00 60 0 0 h"));
    for (int i = 0; i < 10000; ++i) {
        const auto expected =
            i < 100 ? TarifEngine::AddResult::Added : TarifEngine::AddResult::TableFull;
        QCOMPARE(engine.addDuration(hour), expected);
    }
    QCOMPARE(engine.durations().size(), TarifEngine::kMaxDurations);

    // Days outside 1 to 7 are refused, whether as the start day or the end day. Each case uses a
    // fresh engine, so a full table cannot be the reason.
    Duration badDay = hour;
    badDay.dayStart = 8;
    QCOMPARE(TarifEngine().addDuration(badDay), TarifEngine::AddResult::WeekDayOutOfRange);
    badDay.dayStart = 0;
    QCOMPARE(TarifEngine().addDuration(badDay), TarifEngine::AddResult::WeekDayOutOfRange);
    badDay = hour;
    badDay.dayEnd = -3;
    QCOMPARE(TarifEngine().addDuration(badDay), TarifEngine::AddResult::WeekDayOutOfRange);
}

void TestTarifEngine::segmentTableIsBounded() {
    const DATE from = at(QStringLiteral("2026-12-14 00:00"));
    const DATE to = at(QStringLiteral("2026-12-14 23:00"));

    // 41 copies of one window with priorities 0 to 40: both the cost and the end calculation
    // refuse.
    TarifEngine many;
    for (int i = 0; i < 41; ++i)
        many.addDuration(duration(QStringLiteral("1 01:00 1 22:00 60 0 %1 d").arg(i)));
    QVERIFY(!many.calculateCost(from, to));
    QVERIFY(!many.calculateTimeEnd(from, 10));

    // Every short window splits the long one: more pieces than the table holds.
    TarifEngine splits;
    splits.addDuration(duration(QStringLiteral("1 00:00 1 23:00 10 0 0 long")));
    for (int hour = 1; hour <= 21; ++hour) {
        splits.addDuration(duration(
            QStringLiteral("1 %1:00 1 %1:30 60 0 1 short").arg(hour, 2, 10, QLatin1Char('0'))));
    }
    QVERIFY(!splits.calculateCost(from, to));
    // Even after a refusal, the segment table holds no more than kMaxSegments.
    QVERIFY(splits.segments().size() <= TarifEngine::kMaxSegments);

    TarifEngine fits;
    fits.addDuration(duration(QStringLiteral("1 00:00 1 23:00 10 0 0 long")));
    for (int hour = 1; hour <= 5; ++hour) {
        fits.addDuration(duration(
            QStringLiteral("1 %1:00 1 %1:30 60 0 1 short").arg(hour, 2, 10, QLatin1Char('0'))));
    }
    const auto price = fits.calculateCost(from, to);
    QVERIFY(price);
    // Five half-hours at 60 give 150. The rest of the 23 hours, 23 − 2.5 = 20.5 hours at 10, gives
    // 205.
    QCOMPARE(*price, 5 * 30.0f + 20.5f * 10.0f);
}

void TestTarifEngine::anyInputGivesAnAnswerOrARefusal() {
    // Random tariffs of every size and shape, random periods and sums: every calculation ends
    // with a finite answer or a refusal, and the tables never grow past their limits.
    QRandomGenerator random(20261213);
    const DATE monday = at(QStringLiteral("2026-12-14 00:00"));
    const auto anyTime = [&] { return random.bounded(86400) / 86400.0; };
    const auto anyDay = [&] { return int(random.bounded(1, 8)); };
    for (int round = 0; round < 400; ++round) {
        TarifEngine engine;
        // Up to 119 durations are drawn, so some rounds overflow the 100-entry table and exercise
        // TableFull.
        const int count = int(random.bounded(0, 120));
        for (int i = 0; i < count; ++i) {
            Duration d;
            d.start = anyTime();
            d.dayStart = anyDay();
            d.end = anyTime();
            d.dayEnd = anyDay();
            d.cost = float(random.bounded(200));
            d.isAllDurationCost = random.bounded(4) == 0;
            // Priorities range from -1 to 3.
            d.priority = int(random.bounded(-1, 4));
            engine.addDuration(d);
        }
        QVERIFY(engine.durations().size() <= TarifEngine::kMaxDurations);
        for (int query = 0; query < 10; ++query) {
            // Starts fall within two weeks of Monday, and periods last up to nine days.
            const DATE from = monday + random.bounded(14.0);
            const DATE to = from + random.bounded(9.0);
            if (const auto price = engine.calculateCost(from, to))
                QVERIFY(std::isfinite(*price) && *price >= 0);
            QVERIFY(engine.segments().size() <= TarifEngine::kMaxSegments);
            // The money ranges from -50 to under 2000, so negative sums are tried too.
            const float money = float(random.bounded(2050.0) - 50.0);
            if (const auto end = engine.calculateTimeEnd(from, money))
                QVERIFY(std::isfinite(*end) && std::abs(*end - from) < 16);
            QVERIFY(engine.segments().size() <= TarifEngine::kMaxSegments);
        }
    }
}

QTEST_APPLESS_MAIN(TestTarifEngine)
#include "tst_tarifengine.moc"
