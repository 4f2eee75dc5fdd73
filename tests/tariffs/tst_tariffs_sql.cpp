// The database prices as the desk does: the functions of database/functions/pricing.sql against
// the desk's tariff engine, double for double and millisecond for millisecond, on hand-picked
// tricky spots, on random purchases and on a tariff and options stored as the desk stores them.
#include "core/TConsole.h"
#include "db/DbConnection.h"
#include "gateway/Gateway.h"
#include "gateway/ResultSet.h"
#include "options/TOptions.h"
#include "support/FailureOf.h"
#include "support/RandomTariffs.h"
#include "support/TestDatabase.h"
#include "support/TestLanguage.h"
#include "tariffs/TariffBuilder.h"
#include "tariffs/TariffEngine.h"
#include "tariffs/TariffTable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <QtTest>

#include <array>
#include <cmath>
#include <memory>

using namespace zk;
using zk::test::tariff;
using zk::test::TestDatabase;
using zk::test::variant;

namespace {

// Moments are written as text to the millisecond, in the same shape as to_char with 'YYYY-MM-DD
// HH24:MI:SS.MS' in kPricesSql, so the desk's and the database's moments compare as text.
const QString kMomentFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

QString momentText(TDateTime t) {
    return t.toQDateTime().toString(kMomentFormat);
}

// Seventeen significant digits tell any two doubles apart, so equal texts mean equal doubles; 0.1,
// for example, prints as 0.10000000000000001.
QString number(double value) {
    return QString::number(value, 'g', 17);
}

// The tariff as zk_tariff_snapshot builds it from the tables, here from the engine's own tariff.
QByteArray snapshotOf(const TTarif& t) {
    // Times of day go in as whole milliseconds rounded from the fraction of a day: 22:00 is 22/24
    // of a day, which gives 79200000. A variant without a condition gets a null operator but keeps
    // its minutes.
    QJsonArray variants;
    for (const TTarifVariants& v : t.variants) {
        variants.append(QJsonObject{
            {QStringLiteral("id"), v.id},
            {QStringLiteral("start"), qint64(std::llround(v.start * 86400000))},
            {QStringLiteral("stop"), qint64(std::llround(v.stop * 86400000))},
            {QStringLiteral("cost"), v.cost},
            {QStringLiteral("ispacket"), v.ispacket},
            {QStringLiteral("days"), v.daysOfWeek},
            {QStringLiteral("enddays"), v.endDays},
            {QStringLiteral("operator"),
             v.hasCondition ? QJsonValue(v.conditionOperator) : QJsonValue()},
            {QStringLiteral("minutes"), v.conditionMinutes},
        });
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("id"), t.id},
                                     {QStringLiteral("roundtime"), int(t.roundtime)},
                                     {QStringLiteral("roundmoney"), t.roundmoney},
                                     {QStringLiteral("variants"), variants}})
        .toJson(QJsonDocument::Compact);
}

// storedOptions holds zk_pricing_options to exactly these three keys, since the two texts must be
// equal as jsonb.
QByteArray optionsOf(const TOptions& o) {
    return QJsonDocument(
               QJsonObject{{QStringLiteral("VIPk"), o.VIPk},
                           {QStringLiteral("StartMoneyMinimum"), o.StartMoneyMinimum},
                           {QStringLiteral("EnableChangeForPackets"), o.EnableChangeForPackets}})
        .toJson(QJsonDocument::Compact);
}

// What one purchase asks of the pricing: the time the money buys and the price of a span.
struct Purchase {
    TTarif tariff;
    TOptions options;
    double money = 0;
    TDateTime start;
    // The end serves only the span prices; money and start feed the time-for-money figures.
    TDateTime end;
};

// Returns one row holding every figure. The inner select casts the five parameters once and names
// them t, o, m, s and e, and moments leave as millisecond text. packets lists each variant's plain
// and VIP price in the variants' stored order, the same order in which deskPackets is built.
const QString kPricesSql = QStringLiteral(
    "SELECT to_char(zk_end_for_money(t, m, s), f) AS end_for_money,"
    "       zk_span_cost(t, e, s) AS span_cost,"
    "       to_char(zk_time_for_money_stop(t, o, false, m, s), f) AS stop,"
    "       zk_time_for_money(t, o, false, m, s) AS length,"
    "       to_char(zk_time_for_money_stop(t, o, true, m, s), f) AS vip_stop,"
    "       zk_time_for_money(t, o, true, m, s) AS vip_length,"
    "       zk_cost_of_span(t, o, false, e, s) AS cost,"
    "       zk_cost_of_span(t, o, true, e, s) AS vip_cost,"
    "       (SELECT string_agg(zk_packet_price(t, o, (v->>'id')::integer, false) || ' '"
    "                          || zk_packet_price(t, o, (v->>'id')::integer, true), ' ' ORDER BY n)"
    "          FROM jsonb_array_elements(t->'variants') WITH ORDINALITY AS x(v, n)) AS packets"
    "  FROM (SELECT $1::jsonb AS t, $2::jsonb AS o, $3::double precision AS m,"
    "               $4::timestamp AS s, $5::timestamp AS e, 'YYYY-MM-DD HH24:MI:SS.MS' AS f) a");

// The desk's figures and the database's side by side; empty when they are all the same. The
// database's doubles arrive as their shortest exact text and are compared as doubles.
QString differences(DbConnection& sql, const Purchase& p, const QByteArray& snapshot) {
    const TTarif& t = p.tariff;
    const TOptions& o = p.options;
    // Money goes as 17-digit text, so the database receives the very double the desk used.
    const DbRows rows =
        sql.query(kPricesSql, {snapshot, optionsOf(o), number(p.money).toLatin1(),
                               momentText(p.start).toLatin1(), momentText(p.end).toLatin1()});
    const auto db = [&](const char* column) { return rows.text(0, QLatin1String(column)); };
    const auto dbNumber = [&](const char* column) {
        // Reprinting the database's text through number gives both sides the same 17-digit shape
        // before the texts are compared.
        return number(QLocale::c().toDouble(db(column)));
    };
    QStringList deskPackets;
    QStringList dbPackets;
    for (const TTarifVariants& v : t.variants) {
        deskPackets << number(PacketPrice(t, o, v.id, false))
                    << number(PacketPrice(t, o, v.id, true));
    }
    // Empty parts are skipped, so an empty packets text gives an empty list.
    for (const QString& price : db("packets").split(u' ', Qt::SkipEmptyParts)) {
        dbPackets << number(QLocale::c().toDouble(price));
    }
    const double length = TimeForMoney(t, o, false, p.money, p.start);
    const double vipLength = TimeForMoney(t, o, true, p.money, p.start);
    // The stop figures add each length to the start and compare the resulting moments to the
    // millisecond, alongside the raw lengths.
    const QList<std::array<QString, 3>> figures = {
        {QStringLiteral("EndForMoney"), momentText(EndForMoney(t, p.money, p.start)),
         db("end_for_money")},
        {QStringLiteral("SpanCost"), number(SpanCost(t, p.end, p.start)), dbNumber("span_cost")},
        {QStringLiteral("stop"), momentText(p.start + length), db("stop")},
        {QStringLiteral("TimeForMoney"), number(length), dbNumber("length")},
        {QStringLiteral("VIP stop"), momentText(p.start + vipLength), db("vip_stop")},
        {QStringLiteral("VIP TimeForMoney"), number(vipLength), dbNumber("vip_length")},
        {QStringLiteral("CostOfSpan"), number(CostOfSpan(t, o, false, p.end, p.start)),
         dbNumber("cost")},
        {QStringLiteral("VIP CostOfSpan"), number(CostOfSpan(t, o, true, p.end, p.start)),
         dbNumber("vip_cost")},
        {QStringLiteral("PacketPrice"), deskPackets.join(u' '), dbPackets.join(u' ')},
    };
    QStringList found;
    // Every mismatch is collected, not just the first, so one failure shows all the figures that
    // differ.
    for (const auto& [name, desk, database] : figures) {
        if (desk != database) {
            found << QStringLiteral("%1: desk %2, database %3").arg(name, desk, database);
        }
    }
    if (found.isEmpty()) {
        return QString();
    }
    // The inputs follow the mismatches, which is enough to replay the purchase by hand.
    return found.join(QStringLiteral("; ")) +
           QStringLiteral("\n  money %1 from %2, span to %3, options %4, tariff %5")
               .arg(number(p.money), momentText(p.start), momentText(p.end),
                    QString::fromLatin1(optionsOf(o)), QString::fromLatin1(snapshot));
}

// Builds a TOptions with only the VIP percent and the minimum set; the other fields keep their
// defaults.
TOptions options(int vipPercent, double minimum) {
    TOptions o;
    o.VIPk = vipPercent;
    o.StartMoneyMinimum = minimum;
    return o;
}

}  // namespace

// One database serves every slot: initTestCase creates it and opens the superuser connection, and
// cleanupTestCase releases both.
class TestTariffsSql : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void trickySpots_data();
    void trickySpots();
    void randomPurchases();
    void decisionsHash();
    void storedTariff();
    void storedOptions_data();
    void storedOptions();

private:
    // Held by pointer so that nothing is created before ZK_REQUIRE_DATABASE has passed, and so
    // that reset drops the database at a chosen moment.
    std::unique_ptr<TestDatabase> db_;
    DbConnection sql_;
};

void TestTariffsSql::initTestCase() {
    ZK_REQUIRE_DATABASE();
    QVERIFY(test::loadTestLanguage());
    db_ = std::make_unique<TestDatabase>();
    test::openAsSuperuser(sql_, db_->name());
    // Every double as its shortest exact text, whatever the server's setting.
    sql_.execute("SET extra_float_digits = 3");
}

void TestTariffsSql::cleanupTestCase() {
    // The connection is closed before reset drops the database it is connected to.
    sql_.close();
    db_.reset();
}

void TestTariffsSql::trickySpots_data() {
    QTest::addColumn<TTarif>("t");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<double>("money");
    QTest::addColumn<int>("vipPercent");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<int>("bought");  // whole minutes EndForMoney gives for the money
    const TTarif flat = tariff({variant(1, "0:00", "0:00", 60)});
    // Starting a quarter of a second after 23:30, 70 minutes at one per minute run past midnight,
    // where a fraction of a second is lost.
    QTest::newRow("across midnight, the last fraction of a second lost")
        << flat << QStringLiteral("2026-12-14 23:30:00.250")
        << QStringLiteral("2026-12-15 00:40:00.000") << 70.0 << 10 << 5.0 << 70;
    // The hour before 22:00 costs 90 at 90 an hour. The remaining 210 buys 7 hours at 30, ending
    // at 5:00 on Tuesday, 480 minutes in all.
    QTest::newRow("night window of Monday runs into Tuesday")
        << tariff({variant(1, "22:00", "6:00", 30, "1"), variant(2, "0:00", "0:00", 90)})
        << QStringLiteral("2026-12-14 21:00:00.000") << QStringLiteral("2026-12-15 07:30:00.000")
        << 300.0 << 0 << 5.0 << 480;
    // Half an hour at 80 costs 40, and 20:00 to 0:00 at 40 costs the other 160, so the money is
    // spent at midnight. 0:00 to 8:00 lies in no window and is free, which puts the end at 8:00,
    // 750 minutes after the start.
    QTest::newRow("window to 0:00 ends with the day")
        << tariff({variant(1, "20:00", "0:00", 40), variant(2, "8:00", "20:00", 80)})
        << QStringLiteral("2026-12-14 19:30:00.000") << QStringLiteral("2026-12-15 09:00:00.000")
        << 200.0 << 0 << 5.0 << 750;
    // Half an hour at 6 an hour costs 3, and 30 minutes meets "=/30" exactly.
    QTest::newRow("'=' condition met by the span exactly")
        << tariff(
               {variant(1, "0:00", "0:00", 6, "1234567", "=/30"), variant(2, "0:00", "0:00", 60)})
        << QStringLiteral("2026-12-14 10:00:00.000") << QStringLiteral("2026-12-14 10:30:00.000")
        << 3.0 << 50 << 0.0 << 30;
    // Seventy minutes at 30 an hour cost 35. The condition is met only by adding the 30 minutes
    // before midnight to the 40 after.
    QTest::newRow("'>=' condition counts both halves of a midnight span")
        << tariff({variant(1, "0:00", "0:00", 30, "1234567", ">=/60"),
                   variant(2, "0:00", "0:00", 120)})
        << QStringLiteral("2026-12-14 23:30:00.000") << QStringLiteral("2026-12-15 00:40:00.000")
        << 35.0 << 15 << 5.0 << 70;
    // Three minutes at 0.09 an hour cost 0.0045. 0.00445 is half a hundredth of a cent short of
    // that and still buys the third minute.
    QTest::newRow("a half hundredth of a cent rounds up to pay the third minute")
        << tariff({variant(1, "0:00", "0:00", 0.09)}) << QStringLiteral("2026-12-14 10:00:00.000")
        << QStringLiteral("2026-12-14 10:03:00.000") << 0.00445 << 0 << 0.0 << 3;
    // 1.00025 is the same half hundredth of a cent short of the minimum of 1.0003 and still counts
    // as meeting it.
    QTest::newRow("a half hundredth of a cent rounds up to the minimum")
        << flat << QStringLiteral("2026-12-14 10:00:00.999")
        << QStringLiteral("2026-12-14 10:00:30.500") << 1.00025 << 0 << 1.0003 << 1;
    // The packet's 26.5 plus 10 % for VIP is 29.15, which the money step of 1 rounds up to 30.
    QTest::newRow("VIP packet rounded up to the money step")
        << tariff({variant(1, "22:00", "8:00", 26.5, "1234567", "", true),
                   variant(2, "0:00", "0:00", 60)},
                  300, 1)
        << QStringLiteral("2026-12-14 22:00:00.000") << QStringLiteral("2026-12-14 22:07:00.000")
        << 10.0 << 10 << 5.0 << 10;
    // From the last millisecond of Sunday, 60 buys Sunday's window up to 3:00 on Monday at 20 an
    // hour, and the last 10 buys 6 minutes at 100: 186 minutes.
    QTest::newRow("Sunday's window ends on Monday")
        << tariff({variant(1, "18:00", "3:00", 20, "7"), variant(2, "0:00", "0:00", 100)})
        << QStringLiteral("2026-12-20 23:59:59.999") << QStringLiteral("2026-12-21 04:00:00.000")
        << 70.0 << 10 << 5.0 << 186;
}

void TestTariffsSql::trickySpots() {
    QFETCH(TTarif, t);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(double, money);
    QFETCH(int, vipPercent);
    QFETCH(double, minimum);
    QFETCH(int, bought);
    const Purchase p{t, options(vipPercent, minimum), money, parseDatabaseTimestamp(start),
                     parseDatabaseTimestamp(end)};
    // The case must reach the spot it is named for on the desk's side first.
    QCOMPARE(qRound((EndForMoney(t, money, p.start) - p.start) * 1440), bought);
    const QString found = differences(sql_, p, snapshotOf(t));
    QVERIFY2(found.isEmpty(), qPrintable(found));
}

void TestTariffsSql::randomPurchases() {
    // Time steps from none to an hour, money steps from a cent to ten, surcharges and minimums
    // that some sums fall below; spans of up to 26 hours, so that whole days drop out of them.
    static const quint16 timeSteps[] = {0, 1, 60, 300, 3600};
    static const double moneySteps[] = {0.01, 0.1, 0.5, 1, 10};
    static const int vipPercents[] = {0, 10, 15, 50};
    static const double minimums[] = {0, 5, 12.5};
    QRandomGenerator random(20261214);
    for (int round = 0; round < 300; ++round) {
        Purchase p;
        // The random purchase supplies the tariff, money and start; the end is drawn below.
        const test::RandomPurchase bought = test::randomPurchase(random, round);
        p.tariff = bought.tariff;
        p.money = bought.money;
        p.start = bought.start;
        // The random tariff's own steps are replaced by ones drawn from the lists above.
        p.tariff.roundtime = timeSteps[random.bounded(int(std::size(timeSteps)))];
        p.tariff.roundmoney = moneySteps[random.bounded(int(std::size(moneySteps)))];
        p.options = options(vipPercents[random.bounded(int(std::size(vipPercents)))],
                            minimums[random.bounded(int(std::size(minimums)))]);
        // The start is rebuilt in UTC, so adding milliseconds never meets a daylight-saving jump
        // of the local zone.
        const QDateTime start(p.start.toQDateTime().date(), p.start.toQDateTime().time(),
                              QTimeZone::utc());
        // The end lies between 0 and just under 26 hours after the start.
        p.end = TDateTime::fromQDateTime(start.addMSecs(random.bounded(26 * 3600 * 1000)));
        const QString found = differences(sql_, p, snapshotOf(p.tariff));
        // Stops at the first round that differs and names it by number; the fixed seed brings the
        // same round back on the next run.
        if (!found.isEmpty()) {
            QFAIL(qPrintable(QStringLiteral("round %1: %2").arg(round).arg(found)));
        }
    }
}

void TestTariffsSql::decisionsHash() {
    // The fast search trusts a stretch only when the decisions at both its ends hash alike; the
    // random purchases never meet a stretch that fails that test, so the hash is held here
    // against the engine's own: h = (h xor decision) * 1099511628211 modulo 2^64, from
    // 14695981039346656037. The engine's decisions are small numbers of either sign.
    QRandomGenerator random(20261215);
    for (int round = 0; round < 50; ++round) {
        quint64 hash = 14695981039346656037ull;
        QStringList decisions;
        const int count = random.bounded(300);
        for (int i = 0; i < count; ++i) {
            // Every 50th decision is a full 64-bit value and the rest are small numbers from -60
            // to 60, so both shapes get hashed.
            const qint64 decision =
                i % 50 == 49 ? qint64(random.generate64()) : random.bounded(-60, 61);
            // quint64 arithmetic wraps, which gives the modulo 2^64 named above.
            hash = (hash ^ quint64(decision)) * 1099511628211ull;
            decisions << QString::number(decision);
        }
        // Builds a PostgreSQL array literal such as {3,-7,12}; a count of 0 gives {}, an empty
        // array.
        const QString list = u'{' + decisions.join(u',') + u'}';
        // The database answers with a signed bigint, so the expected hash is printed as a qint64.
        QCOMPARE(sql_.query(QStringLiteral("SELECT zk_decisions_hash($1::bigint[]) AS hash"),
                            {list.toLatin1()})
                     .text(0, QStringLiteral("hash")),
                 QString::number(qint64(hash)));
    }
}

void TestTariffsSql::storedTariff() {
    // A tariff stored through the tariff page's functions and loaded as the desk loads it gives
    // the snapshot the database makes of it, and both price alike. It has one variant more than
    // the desk loads.
    SystemClock local;
    // A gateway of its own, logged on as t_boss, stores the tariff through the procedures that the
    // tariff page calls.
    ServerClock clock(local);
    Gateway gateway(clock);
    QVERIFY(!gateway.connectTo(db_->login(QStringLiteral("t_boss"))));
    gateway.ExecProc(ProcCall(QStringLiteral("TarifsAdd"))
                         .text(QStringLiteral("name"), QStringLiteral("Evening"))
                         .integer(QStringLiteral("internet"), 0)
                         .integer(QStringLiteral("calctraffic"), 0)
                         .integer(QStringLiteral("roundtime"), 300)
                         .money(QStringLiteral("roundmoney"), 0.5));
    // Reads the new tariff's id back by its name.
    const int id =
        int(db_->admin(QStringLiteral("SELECT id FROM tarifs WHERE name = 'Evening'")).toInt());
    // Holds one variant row as the page takes it: times of day, price, days, a packet flag of 0 or
    // 1, and the condition text.
    struct Stored {
        const char* name;
        int fromHour, fromMinute, toHour, toMinute;
        double cost;
        const char* days;
        int packet;
        const char* condition;
    };
    QList<Stored> stored = {
        {"day", 10, 0, 18, 0, 45.5, "12345", 0, ""},
        {"night", 22, 0, 6, 0, 30, "567", 0, ">=/120"},
        {"evening", 18, 0, 0, 0, 50.25, "7123456", 0, "=/45"},
        {"packet", 22, 30, 8, 15, 99.99, "1234567", 1, ""},
        {"whole day", 0, 0, 0, 0, 60.1234, "1234567", 0, ""},
    };
    // Fillers bring the list to one more than TTarif::kMaxVariants, so the desk's load has to
    // leave one out.
    for (int i = int(stored.size()); i <= TTarif::kMaxVariants; ++i) {
        stored.append({"filler", 1, 0, 2, 0, 70, "1", 0, ""});
    }
    for (int i = 0; i < stored.size(); ++i) {
        const Stored& s = stored[i];
        // Each name gets its index, which keeps the fillers apart; start and stop go as moments on
        // one fixed day.
        gateway.ExecProc(
            ProcCall(QStringLiteral("TarifsVariantsAdd"))
                .integer(QStringLiteral("idTarifs"), id)
                .text(QStringLiteral("name"), QLatin1String(s.name) + QString::number(i))
                .dateTime(QStringLiteral("start"),
                          TDateTime::encode(2026, 12, 14, s.fromHour, s.fromMinute))
                .dateTime(QStringLiteral("stop"),
                          TDateTime::encode(2026, 12, 14, s.toHour, s.toMinute))
                .money(QStringLiteral("cost"), s.cost)
                .text(QStringLiteral("daysofweek"), QLatin1String(s.days))
                .integer(QStringLiteral("ispacket"), s.packet)
                .text(QStringLiteral("condition"), QLatin1String(s.condition)));
    }
    TOptions deskOptions;
    TConsole console(gateway, deskOptions);
    TariffTable table;
    QCOMPARE(table.LoadTarifs(gateway, console).size(), 1);  // the variant past the limit
    const TTarif* desk = table.byId(id);
    QVERIFY(desk);
    QCOMPARE(desk->variants.size(), TTarif::kMaxVariants);

    // The snapshot of what the desk loaded must equal, as jsonb, the one the database builds from
    // its tables; jsonb equality ignores key order and spacing.
    const QByteArray fromDesk = snapshotOf(*desk);
    const DbRows rows =
        sql_.query(QStringLiteral("SELECT zk_tariff_snapshot($1::integer)::text AS snapshot, "
                                  "zk_tariff_snapshot($1::integer) = $2::jsonb AS same"),
                   {QByteArray::number(id), fromDesk});
    const QString fromTables = rows.text(0, QStringLiteral("snapshot"));
    // 't' is PostgreSQL's text for a true boolean.
    QVERIFY2(
        rows.text(0, QStringLiteral("same")) == u't',
        qPrintable(
            QStringLiteral("desk %1\ntables %2").arg(QString::fromLatin1(fromDesk), fromTables)));

    // A span that crosses midnight at odd milliseconds, priced with VIP 15 % and a minimum of 5.
    const Purchase p{*desk, options(15, 5), 123.45,
                     parseDatabaseTimestamp(QStringLiteral("2026-12-19 21:47:13.517")),
                     parseDatabaseTimestamp(QStringLiteral("2026-12-20 01:02:03.004"))};
    // Priced with the database's snapshot text, so the database's own view of the stored tariff is
    // checked against the desk.
    const QString found = differences(sql_, p, fromTables.toUtf8());
    QVERIFY2(found.isEmpty(), qPrintable(found));

    // The repair tariff is built into the desk; its row holds the same.
    QCOMPARE(sql_.query(QStringLiteral("SELECT zk_tariff_snapshot(0) = $1::jsonb AS same"),
                        {snapshotOf(repairTariff())})
                 .text(0, QStringLiteral("same")),
             QStringLiteral("t"));
    // A negative id names no tariff and must raise a NotFound error.
    QCOMPARE(test::failureOf([&] { sql_.query(QStringLiteral("SELECT zk_tariff_snapshot(-1)")); }),
             DbError::Kind::NotFound);
}

void TestTariffsSql::storedOptions_data() {
    // The stored texts of VIPk, StartMoneyMinimum and EnableChangeForPackets; a null text is a
    // key that is not stored.
    QTest::addColumn<QString>("vip");
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<QString>("change");
    QTest::newRow("as installed") << QStringLiteral("0") << QStringLiteral("5")
                                  << QStringLiteral("0");
    QTest::newRow("blanks and a decimal comma")
        << QStringLiteral(" 15 ") << QStringLiteral(" 7,5 ") << QStringLiteral("1");
    QTest::newRow("signs and an exponent")
        << QStringLiteral("+000000000020") << QStringLiteral("-2.5e1") << QStringLiteral("1");
    QTest::newRow("no numbers") << QStringLiteral("abc") << QStringLiteral("5 $")
                                << QStringLiteral("yes");
    // All three keys are removed, so the desk and the database must agree on their defaults.
    QTest::newRow("not stored") << QString() << QString() << QString();
}

void TestTariffsSql::storedOptions() {
    QFETCH(QString, vip);
    QFETCH(QString, minimum);
    QFETCH(QString, change);
    const QList<std::pair<QString, QString>> keys = {
        {QStringLiteral("VIPk"), vip},
        {QStringLiteral("StartMoneyMinimum"), minimum},
        {QStringLiteral("EnableChangeForPackets"), change}};
    for (const auto& [key, text] : keys) {
        // isNull rather than isEmpty: a null text removes the key, while an empty one would be
        // stored.
        if (text.isNull()) {
            db_->admin(QStringLiteral("DELETE FROM registry WHERE key = $1"), {key});
        } else {
            db_->store(key, text);
        }
    }
    // Read first: the desk stores a key it misses.
    const QString fromStore = db_->admin(QStringLiteral("SELECT zk_pricing_options()::text"));
    SystemClock local;
    ServerClock clock(local);
    Gateway gateway(clock);
    // The desk's own load runs through a t_boss gateway, as the desk would run it after logon.
    QVERIFY(!gateway.connectTo(db_->login(QStringLiteral("t_boss"))));
    TOptions desk;
    ToptClientType client;
    LoadOptions(gateway, desk, client);
    // Compared as jsonb, so key order and spacing cannot cause a mismatch.
    const QString same = db_->admin(QStringLiteral("SELECT $1::jsonb = $2::jsonb"),
                                    {fromStore, QString::fromLatin1(optionsOf(desk))});
    QVERIFY2(same == u't', qPrintable(QStringLiteral("desk %1, database %2")
                                          .arg(QString::fromLatin1(optionsOf(desk)), fromStore)));
}

QTEST_GUILESS_MAIN(TestTariffsSql)
#include "tst_tariffs_sql.moc"
