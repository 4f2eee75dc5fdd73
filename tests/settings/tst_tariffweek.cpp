// The tariff page's week chart: its stretches say what the server's own pricing engine charges,
// and a variant change that leaves time of the week uncovered waits for the operator's yes.
#include "base/zkcommon.h"
#include "core/ZKServerCore.h"
#include "lang/ZKlangutils.h"
#include "settings/SettingsTopics.h"
#include "settings/TariffEditorModel.h"
#include "settings/TariffWeek.h"
#include "settings/frameTarifs.h"
#include "support/TestLanguage.h"
#include "support/TestServer.h"
#include "tariffs/TariffEngine.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace zk;
using namespace zk::test;
using namespace Qt::StringLiterals;

namespace {

// Test moments are built from this date by adding whole days, so day d of a data row falls d - 1
// days after it; 1 January 2024 is a Monday, which matches the rows' numbering of 1 for Monday.
const TDateTime kMonday = TDateTime::encode(2024, 1, 1);
// Names all seven days, 1 Monday to 7 Sunday, in the form daysOfWeek takes.
const QString kAllDays = u"1234567"_s;

// Converts an "HH:mm" clock to minutes since midnight. For example, "08:30" is 30 600 000 ms, and
// dividing by 60000 gives 510.
int minuteOf(const QString& clock) {
    return QTime::fromString(clock, u"HH:mm"_s).msecsSinceStartOfDay() / 60000;
}

// Start and stop are stored as fractions of a day. For example, 20:00 is 1200 / 1440 ≈ 0.833, and
// 00:00 is 0. deriveEndDays is called last, after the window, days, packet flag and condition are
// all set.
TTarifVariants variant(const QString& name, const QString& from, const QString& to, double cost,
                       const QString& days, const QString& condition = {}, bool packet = false) {
    TTarifVariants v;
    v.name = name;
    v.start = minuteOf(from) / 1440.0;
    v.stop = minuteOf(to) / 1440.0;
    v.cost = cost;
    v.daysOfWeek = days;
    v.ispacket = packet;
    v.setCondition(condition);
    v.deriveEndDays();
    return v;
}

// The variants keep their order, so the variant index of a WeekStretch or Band points into this
// vector, as tariff.variants[s->variant] uses it.
TTarif tariffOf(QVector<TTarifVariants> variants) {
    TTarif t;
    t.id = 1;
    t.name = u"T"_s;
    t.variants = std::move(variants);
    return t;
}

// Day 08:30 to 20:00 every day, and nothing at night.
TTarif dayOnly() {
    // In minutes, Day covers 510 to 1200 on each day, which leaves 0 to 510 and 1200 to 1440 as
    // holes.
    return tariffOf({variant(u"Day"_s, u"08:30"_s, u"20:00"_s, 60, kAllDays)});
}

// Ranges are half-open [from, to), so a minute equal to a stretch's to belongs to the next
// stretch. Returns nullptr when no stretch holds the minute, for example on a day whose band has
// no stretches.
const WeekStretch* stretchAt(const QVector<WeekStretch>& stretches, int minute) {
    for (const WeekStretch& s : stretches) {
        if (s.from <= minute && minute < s.to) {
            return &s;
        }
    }
    return nullptr;
}

// A fresh club with its manager at the desk and one tariff, "Club", without variants.
struct Club {
    TestDatabase db;
    TestServer desk;
    Club() {
        desk.logOn(db, u"t_boss"_s);
        // The model is a temporary and is gone at once, so the tariff lives only in the database,
        // where each test's own model reads it back.
        TariffEditorModel(desk.core().gateway())
            .addTariff({u"Club"_s, false, false, u"60"_s, u"1"_s});
    }
};

// The fields are cost "60" on every day, with from and to turned into day fractions the same way
// variant() does.
TariffEditorModel::VariantFields fields(const QString& name, const QString& from,
                                        const QString& to) {
    return {name, minuteOf(from) / 1440.0, minuteOf(to) / 1440.0, u"60"_s, kAllDays, false, false,
            60};
}

}  // namespace

class TestTariffWeek : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Several checks compare against Translate() texts and ShortDayName(), so the language must be
    // loaded first.
    void initTestCase() { QVERIFY(loadTestLanguage()); }
    void stretchesAgreeWithTheEngine_data();
    void stretchesAgreeWithTheEngine();
    void stretchesFollowTheMinuteAWindowStarts();
    void holesAreNamedAcrossMidnight();
    void aChangeThatLeavesTimeUncoveredAsksFirst();
    void thePageAsksAndANoKeepsTheVariants();
};

// Each row names a day and a clock time, and what must hold there: the stretch's hourly price (-1
// for a hole), whether its variant has a condition, what the engine charges for the hour starting
// there, and the comma-joined names of the bands shown there.
void TestTariffWeek::stretchesAgreeWithTheEngine_data() {
    QTest::addColumn<TTarif>("tariff");
    QTest::addColumn<int>("day");  // 1 Monday ... 7 Sunday
    QTest::addColumn<QString>("at");
    QTest::addColumn<double>("perHour");  // of the stretch there; -1 for time no variant covers
    QTest::addColumn<bool>("conditioned");
    QTest::addColumn<double>("hourCost");  // what the engine charges for the hour from there
    QTest::addColumn<QString>("bands");    // the bands shown there

    // 00:00 to 00:00 on all seven days: each window ends on the next day, so together they leave
    // no hole anywhere in the week.
    const TTarif whole = tariffOf({variant(u"Hour"_s, u"00:00"_s, u"00:00"_s, 60, kAllDays)});
    QTest::newRow("whole week, a Monday morning")
        << whole << 1 << u"09:15"_s << 60.0 << false << 60.0 << QString();
    QTest::newRow("whole week, a Sunday evening")
        << whole << 7 << u"22:30"_s << 60.0 << false << 60.0 << QString();

    QTest::newRow("hole at night")
        << dayOnly() << 3 << u"03:00"_s << -1.0 << false << 0.0 << QString();
    // The hour from 08:29 runs to 09:29. The one uncovered minute costs nothing, and 59 minutes of
    // Day at 60 per hour cost 59.
    QTest::newRow("hole's last minute: one free minute, then the day")
        << dayOnly() << 3 << u"08:29"_s << -1.0 << false << 59.0 << QString();
    QTest::newRow("the day's first minute")
        << dayOnly() << 3 << u"08:30"_s << 60.0 << false << 60.0 << QString();
    // 19:30 to 20:30 is 30 minutes of Day at 60 per hour, then 30 uncovered minutes, which gives
    // 30.
    QTest::newRow("an evening hour that runs into the hole")
        << dayOnly() << 3 << u"19:30"_s << 60.0 << false << 30.0 << QString();

    // Base covers the whole week at 60, and Happy overlaps it from 10:00 to 12:00 at 30.
    const TTarif overlap = tariffOf({variant(u"Base"_s, u"00:00"_s, u"00:00"_s, 60, kAllDays),
                                     variant(u"Happy"_s, u"10:00"_s, u"12:00"_s, 30, kAllDays)});
    QTest::newRow("the cheaper of two overlapping wins")
        << overlap << 2 << u"10:30"_s << 30.0 << false << 30.0 << QString();
    QTest::newRow("before the cheaper one")
        << overlap << 2 << u"09:00"_s << 60.0 << false << 60.0 << QString();
    // 09:30 to 10:30 is 30 minutes of Base at 60 plus 30 minutes of Happy at 30, so 30 + 15 = 45.
    QTest::newRow("an hour that runs into the cheaper one")
        << overlap << 2 << u"09:30"_s << 60.0 << false << 45.0 << QString();

    // Night's window crosses midnight, so both a Friday row at 22:30 and a Saturday row at 02:00
    // must fall in it.
    const TTarif dayAndNight =
        tariffOf({variant(u"Day"_s, u"08:00"_s, u"22:00"_s, 60, kAllDays),
                  variant(u"Night"_s, u"22:00"_s, u"08:00"_s, 20, kAllDays)});
    QTest::newRow("night before midnight")
        << dayAndNight << 5 << u"22:30"_s << 20.0 << false << 20.0 << QString();
    QTest::newRow("night after midnight")
        << dayAndNight << 6 << u"02:00"_s << 20.0 << false << 20.0 << QString();
    QTest::newRow("day") << dayAndNight << 6 << u"12:00"_s << 60.0 << false << 60.0 << QString();

    // "67" limits the window to Saturday and Sunday, 08:00 to 23:00.
    const TTarif weekend = tariffOf({variant(u"Weekend"_s, u"08:00"_s, u"23:00"_s, 40, u"67"_s)});
    QTest::newRow("weekend variant on Saturday")
        << weekend << 6 << u"10:00"_s << 40.0 << false << 40.0 << QString();
    QTest::newRow("weekend variant leaves Friday uncovered")
        << weekend << 5 << u"10:00"_s << -1.0 << false << 0.0 << QString();
    // A window from 0:00 to 0:00 ends on the day after each of its days, so "Saturday and
    // Sunday" covers Sunday and Monday: the chart shows what the engine really charges.
    const TTarif wholeDays = tariffOf({variant(u"Weekend"_s, u"00:00"_s, u"00:00"_s, 50, u"67"_s)});
    QTest::newRow("0:00 to 0:00 on Saturday covers nothing of Saturday")
        << wholeDays << 6 << u"12:00"_s << -1.0 << false << 0.0 << QString();
    QTest::newRow("0:00 to 0:00 on Sunday covers Monday")
        << wholeDays << 1 << u"12:00"_s << 50.0 << false << 50.0 << QString();

    // Long is cheaper but carries the condition ">=/120". A one-hour span still costs Base's 60,
    // and the stretch stays Base's, while Long only appears as a band.
    const TTarif longer =
        tariffOf({variant(u"Base"_s, u"00:00"_s, u"00:00"_s, 60, kAllDays),
                  variant(u"Long"_s, u"00:00"_s, u"00:00"_s, 40, kAllDays, u">=/120"_s)});
    QTest::newRow("an hour pays the base, two hours the conditioned price")
        << longer << 4 << u"10:00"_s << 60.0 << false << 60.0 << u"Long"_s;
    // Here a one-hour span meets the ">=/60" condition, so the stretch itself is Hour's at 45 and
    // is marked as conditioned.
    const TTarif hourOrMore =
        tariffOf({variant(u"Base"_s, u"00:00"_s, u"00:00"_s, 60, kAllDays),
                  variant(u"Hour"_s, u"00:00"_s, u"00:00"_s, 45, kAllDays, u">=/60"_s)});
    QTest::newRow("an hour meets a condition of an hour")
        << hourOrMore << 4 << u"10:00"_s << 45.0 << true << 45.0 << u"Hour"_s;
    // The engine counts an hour cut at midnight a millisecond short, so it misses the condition.
    QTest::newRow("an hour over midnight misses it")
        << hourOrMore << 4 << u"23:30"_s << 60.0 << false << 60.0 * 3599 / 3600 << u"Hour"_s;

    // The packet never owns a stretch, so Base's 60 stays the charge. The packet is only listed as
    // a band inside its 22:00 to 06:00 window.
    const TTarif packet =
        tariffOf({variant(u"Base"_s, u"00:00"_s, u"00:00"_s, 60, kAllDays),
                  variant(u"Night packet"_s, u"22:00"_s, u"06:00"_s, 100, kAllDays, {}, true)});
    QTest::newRow("packet on sale in the evening")
        << packet << 1 << u"22:30"_s << 60.0 << false << 60.0 << u"Night packet"_s;
    QTest::newRow("packet on sale in the morning")
        << packet << 2 << u"05:00"_s << 60.0 << false << 60.0 << u"Night packet"_s;
    QTest::newRow("no packet at noon")
        << packet << 2 << u"12:00"_s << 60.0 << false << 60.0 << QString();
}

void TestTariffWeek::stretchesAgreeWithTheEngine() {
    QFETCH(TTarif, tariff);
    QFETCH(int, day);
    QFETCH(QString, at);
    QFETCH(double, perHour);
    QFETCH(bool, conditioned);
    QFETCH(double, hourCost);
    QFETCH(QString, bands);

    const int minute = minuteOf(at);
    // For example, day 3 at 08:29 gives Monday plus 2 days plus 509 minutes, which is Wednesday at
    // 08:29.
    const TDateTime start = kMonday + (day - 1) + minute * TDateTime::kMinute;
    // SpanCost takes the end first and the start second. 1 / 24 of a day is one hour.
    QCOMPARE(SpanCost(tariff, start + 1 / 24.0, start), hourCost);

    const TariffWeek week(tariff);
    // Each day must be tiled without gaps: it starts at 0, ends at kMinutesPerDay, and every
    // stretch begins where the one before it ends. Two neighbours never share a variant, so runs
    // of the same variant have been merged.
    for (int d = 0; d < TariffWeek::kDays; ++d) {
        const QVector<WeekStretch>& hours = week.hours(d);
        QCOMPARE(hours.front().from, 0);
        QCOMPARE(hours.back().to, TariffWeek::kMinutesPerDay);
        for (int i = 1; i < hours.size(); ++i) {
            QCOMPARE(hours[i].from, hours[i - 1].to);
            QVERIFY2(hours[i].variant != hours[i - 1].variant, "equal neighbours are one stretch");
        }
    }
    // Holes are stretches too, with variant -1, so some stretch must hold every minute.
    const WeekStretch* s = stretchAt(week.hours(day - 1), minute);
    QVERIFY(s);
    if (perHour < 0) {
        QCOMPARE(s->variant, -1);
        QCOMPARE(TariffEditorModel::stretchText(tariff, *s), Translate("TariffWeekUncovered"));
    } else {
        QVERIFY(s->variant >= 0);
        QCOMPARE(tariff.variants[s->variant].cost, perHour);
        QCOMPARE(tariff.variants[s->variant].hasCondition, conditioned);
    }
    // Band names are collected in bands() order, so the expected string lists them in that order.
    // No band gives an empty string, which equals the rows' empty QString.
    QStringList shown;
    for (const TariffWeek::Band& band : week.bands()) {
        if (stretchAt(band.days[day - 1], minute)) {
            shown << tariff.variants[band.variant].name;
        }
    }
    QCOMPARE(shown.join(u','), bands);
}

void TestTariffWeek::stretchesFollowTheMinuteAWindowStarts() {
    const TariffWeek day(dayOnly());
    // Day's 08:30 is minute 510 and its 20:00 is minute 1200, with variant index 0 between them
    // and -1 on either side.
    QCOMPARE(day.hours(0), (QVector<WeekStretch>{{0, 510, -1}, {510, 1200, 0}, {1200, 1440, -1}}));
    const TariffWeek packet(
        tariffOf({variant(u"Night"_s, u"22:00"_s, u"06:00"_s, 100, u"1"_s, {}, true)}));
    QCOMPARE(packet.bands().size(), 1);
    // The Monday-only packet runs from 1320 to the end of Monday, continues from 0 to 360 on
    // Tuesday, and leaves Wednesday empty.
    QCOMPARE(packet.bands()[0].days[0], (QVector<WeekStretch>{{1320, 1440, 0}}));
    QCOMPARE(packet.bands()[0].days[1], (QVector<WeekStretch>{{0, 360, 0}}));
    QVERIFY(packet.bands()[0].days[2].isEmpty());
}

void TestTariffWeek::holesAreNamedAcrossMidnight() {
    // Holes are WeekSpans in minutes counted from Monday 00:00, so a hole across midnight is one
    // span. Day leaves seven of them, each from 20:00 to 08:30 the next morning, for example
    // {1200, 1950}.
    const QVector<WeekSpan> holes = TariffWeek(dayOnly()).holes();
    QCOMPARE(holes.size(), 7);
    // holesOf on the tariff must agree with building a TariffWeek and asking it for holes.
    QCOMPARE(TariffWeek::holesOf(dayOnly()), holes);
    QCOMPARE(holes.front(), (WeekSpan{1200, 1440 + 510}));
    // Sunday night runs on into Monday morning.
    QCOMPARE(holes.back(), (WeekSpan{6 * 1440 + 1200, 7 * 1440 + 510}));
    // The question names each hole by short day name and clock time, for example Monday 20:00 to
    // Tuesday 08:30.
    const QString question = TariffEditorModel::uncoveredQuestion(holes);
    QVERIFY2(question.contains(ShortDayName(1) + u" 20:00 - "_s + ShortDayName(2) + u" 08:30"_s),
             qPrintable(question));

    // A tariff with no variants is a single hole covering the whole week, and the question then
    // uses its own whole-week text.
    const QVector<WeekSpan> none = TariffWeek(TTarif()).holes();
    QCOMPARE(none, (QVector<WeekSpan>{{0, TariffWeek::kMinutesPerWeek}}));
    QVERIFY(TariffEditorModel::uncoveredQuestion(none).contains(Translate("TariffWeekWholeWeek")));
    QVERIFY(TariffWeek(tariffOf({variant(u"Hour"_s, u"00:00"_s, u"00:00"_s, 60, kAllDays)}))
                .holes()
                .isEmpty());
}

void TestTariffWeek::aChangeThatLeavesTimeUncoveredAsksFirst() {
    ZK_REQUIRE_DATABASE();
    Club c;
    TariffEditorModel page(c.desk.core().gateway());
    // Reads the stored tariffs first, then the variants of the tariff at index 0, which is the one
    // Club added.
    page.rereadTariffs();
    page.rereadVariants(0);
    QStringList asked;
    bool answer = false;
    // Records every question asked and answers with the current value of answer, which the test
    // switches between steps.
    const TariffEditorModel::Confirm confirm = [&](const QString& question) {
        asked << question;
        return answer;
    };

    // Day alone leaves 20:00 to 08:00 uncovered every night. The page asks, and a no makes
    // addVariant return false without storing the variant.
    QVERIFY(!page.addVariant(fields(u"Day"_s, u"08:00"_s, u"20:00"_s), confirm));
    QCOMPARE(asked.size(), 1);
    QVERIFY(asked[0].contains(ShortDayName(1) + u" 20:00 - "_s + ShortDayName(2) + u" 08:00"_s));
    QVERIFY(page.variants().isEmpty());
    answer = true;
    QVERIFY(page.addVariant(fields(u"Day"_s, u"08:00"_s, u"20:00"_s), confirm));
    QCOMPARE(page.variants().size(), 1);

    // Closing the hole asks nothing.
    answer = false;
    asked.clear();
    // Night covers exactly Day's hole, so nothing is left uncovered and no question is asked.
    QVERIFY(page.addVariant(fields(u"Night"_s, u"20:00"_s, u"08:00"_s), confirm));
    QCOMPARE(page.variants().size(), 2);
    QVERIFY(asked.isEmpty());

    // Opening it again by a change or a removal asks, and a no stores nothing.
    QVERIFY(!page.updateVariant(1, fields(u"Night"_s, u"21:00"_s, u"08:00"_s), confirm));
    // Moving Night's start to 21:00 would open 20:00 to 21:00, and the question names that gap.
    QCOMPARE(asked.size(), 1);
    QVERIFY(asked[0].contains(u"20:00 - "_s));
    // Reading again from the database shows Night still starting at 20:00, so the refused change
    // was never written.
    page.rereadVariants(0);
    QCOMPARE(TariffEditorModel::clockText(page.variants()[1].start), u"20:00"_s);
    QVERIFY(!page.deleteVariant(0, confirm));
    QCOMPARE(asked.size(), 2);
    page.rereadVariants(0);
    QCOMPARE(page.variants().size(), 2);
    answer = true;
    QVERIFY(page.deleteVariant(0, confirm));
    QCOMPARE(page.variants().size(), 1);
    // With one of the two variants gone, one hole per day returns, seven in all.
    QCOMPARE(TariffWeek(page.tariffs()[0]).holes().size(), 7);
}

void TestTariffWeek::thePageAsksAndANoKeepsTheVariants() {
    ZK_REQUIRE_DATABASE();
    Club c;
    TframTarifs page(c.desk.core(), nullptr);
    page.resize(800, 900);
    page.ShowPage(kTariffsPage);
    QVERIFY(page.findChild<QWidget*>(u"chartTariffWeek"_s));
    auto* tariffs = page.findChild<QTreeWidget*>(u"lvTarifs"_s);
    auto* variants = page.findChild<QTreeWidget*>(u"lvVariants"_s);
    tariffs->setCurrentItem(tariffs->topLevelItem(0));
    // setCurrentItem does not emit itemClicked, so the signal is emitted by hand to make the page
    // load the tariff's variants.
    Q_EMIT tariffs->itemClicked(tariffs->topLevelItem(0), 0);
    QTest::keyClicks(page.findChild<QLineEdit*>(u"editVariantsName"_s), u"Day"_s);
    QTest::keyClicks(page.findChild<QLineEdit*>(u"editVariantsCost"_s), u"60"_s);
    // Only Monday is ticked, so the new variant would leave the other six days uncovered.
    page.findChild<QCheckBox*>(u"cbMonday"_s)->click();
    auto* add = page.findChild<QPushButton*>(u"butVariantsAdd"_s);
    QVERIFY(add->isEnabled());

    // One day of the week leaves the others uncovered: the page asks, and a no keeps the list
    // and what was typed.
    c.desk.ui.yes = false;
    // With ui.yes false, the page's question gets a no.
    add->click();
    QCOMPARE(variants->topLevelItemCount(), 0);
    QCOMPARE(page.findChild<QLineEdit*>(u"editVariantsName"_s)->text(), u"Day"_s);
    c.desk.ui.yes = true;
    add->click();
    QVERIFY2(c.desk.ui.errors.isEmpty(), qPrintable(c.desk.ui.errors.join(u'\n')));
    QCOMPARE(variants->topLevelItemCount(), 1);
}

QTEST_MAIN(TestTariffWeek)
#include "tst_tariffweek.moc"
