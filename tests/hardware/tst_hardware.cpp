// Hardware control: how a report is read, how the database compares it with the stored inventory,
// and a club computer's report travelling over UDP into the database's history and log.
#include "hardware/HardwareList.h"
#include "support/ClubFixture.h"
#include "support/GatewaySession.h"
#include "support/TestLanguage.h"
#include "support/TestServer.h"
#include "zkclientsim/ClientSimulator.h"

#include <QtTest>

using namespace zk;
using namespace zk::test;

// Registers the item vector type so it can be a QTest data column.
Q_DECLARE_METATYPE(QVector<zk::THardware>)

namespace {

// Builds an item list, in order, from pairs of UTF-8 name and value strings.
QVector<THardware> items(std::initializer_list<std::pair<const char*, const char*>> list) {
    QVector<THardware> result;
    for (const auto& [name, value] : list) {
        result.push_back({QString::fromUtf8(name), QString::fromUtf8(value)});
    }
    return result;
}

// A difference as the database returns it, in one line for a readable comparison.
QString change(const char* kind, const char* name, const char* value, const char* previous) {
    // Uses the same format that Compared::report() builds from result rows, so expected and actual
    // compare as string lists. Absent values are written as "".
    return QStringLiteral("%1 %2 = %3 (was %4)")
        .arg(QLatin1String(kind), QLatin1String(name), QLatin1String(value),
             QLatin1String(previous));
}

// These are the comment texts the database writes, which the history queries below also match.
constexpr const char* Replaced = "REPLACED";
constexpr const char* Removed = "REMOVED";
constexpr const char* Added = "ADDED";

// One computer whose reports the database compares with what it stored from the one before.
struct Compared {
    // Members are initialised in declaration order, so db must come before the fixture and the
    // session that take it.
    TestDatabase db;
    // One fixture computer, whose id is the only one reported for.
    ClubFixture fixture{db, 1};
    GatewaySession staff{db, QStringLiteral("t_staff")};

    Compared() { db.store(QStringLiteral("ActivateHardwareControl"), QStringLiteral("1")); }

    // Splits the items into parallel name and value lists and calls HardwareCompare for the
    // fixture's computer. It then renders each returned row in change()'s format, in the order the
    // database returned them.
    QStringList report(const QVector<THardware>& items) {
        QStringList names;
        QStringList values;
        for (const THardware& item : items) {
            names << item.name;
            values << item.value;
        }
        const ResultSet rows = staff.gateway.OpenQuery(
            ProcCall(QStringLiteral("HardwareCompare"))
                .integer(QStringLiteral("idComputers"), fixture.computerIds[0])
                .textList(QStringLiteral("names"), names)
                .textList(QStringLiteral("hw_values"), values));
        QStringList changes;
        for (int r = 0; r < rows.rowCount(); ++r) {
            changes << QStringLiteral("%1 %2 = %3 (was %4)")
                           .arg(rows.text(r, QStringLiteral("kind")),
                                rows.text(r, QStringLiteral("name")),
                                rows.text(r, QStringLiteral("value")),
                                rows.text(r, QStringLiteral("previous")));
        }
        return changes;
    }
};

}  // namespace

class TestHardware : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(loadTestLanguage()); }
    void parsing_data();
    void parsing();
    void longReportKeepsItsLimits();
    void comparing_data();
    void comparing();
    void changedDiskOfSimulatedComputerIsLoggedAsReplaced();

private:
    // Created on the first comparing() row and kept across rows, so the database and fixture are
    // built once. The first row is only reached past ZK_REQUIRE_DATABASE.
    std::unique_ptr<Compared> compared_;
};

// Parsing rules shown by these rows: an item counts only when it ends in ";", and it is split at
// its first "=". Text with no "=" becomes a value with an empty name.
void TestHardware::parsing_data() {
    QTest::addColumn<QString>("report");
    QTest::addColumn<QVector<THardware>>("expected");
    QTest::newRow("two items") << QStringLiteral("CPU=Celeron 1700;HDD=ST340016A;")
                               << items({{"CPU", "Celeron 1700"}, {"HDD", "ST340016A"}});
    QTest::newRow("no trailing separator loses the last item")
        << QStringLiteral("CPU=Celeron;HDD=ST340016A") << items({{"CPU", "Celeron"}});
    QTest::newRow("empty items skipped") << QStringLiteral(";;CPU=x;;") << items({{"CPU", "x"}});
    QTest::newRow("equals inside a value")
        << QStringLiteral("NET=mac=00:11;=v;") << items({{"NET", "mac=00:11"}, {"", "v"}});
    QTest::newRow("item without equals")
        << QStringLiteral("plain text;") << items({{"", "plain text"}});
    QTest::newRow("empty value") << QStringLiteral("RAM=;") << items({{"RAM", ""}});
    QTest::newRow("nothing") << QString() << items({});
}

void TestHardware::parsing() {
    QFETCH(QString, report);
    QFETCH(QVector<THardware>, expected);
    const QVector<THardware> got = parseHardwareReport(report);
    QCOMPARE(got.size(), expected.size());
    for (int i = 0; i < got.size(); ++i) {
        QCOMPARE(got[i].name, expected[i].name);
        QCOMPARE(got[i].value, expected[i].value);
    }
}

void TestHardware::longReportKeepsItsLimits() {
    // A value is kept to 5000 characters, and so is what follows an item: in a report of more
    // than 10,000 characters the last item loses its ";" to that limit and is dropped.
    const QString report = QStringLiteral("A=") + QString(6000, u'a') + QStringLiteral(";B=") +
                           QString(3000, u'b') + QStringLiteral(";C=") + QString(2500, u'c') + u';';
    QVERIFY(report.size() > 10000);
    const QVector<THardware> got = parseHardwareReport(report);
    // The report is 11,509 characters. A's 6000 characters come back as 5000, B is kept whole, and
    // C is dropped.
    QCOMPARE(got.size(), 2);
    QCOMPARE(got[0].value, QString(5000, u'a'));
    QCOMPARE(got[1].value, QString(3000, u'b'));
    // a report made up to flood the history is read to its first 64 items
    QString many;
    for (int i = 0; i < 1000; ++i) {
        // Builds items "X0=0;" up to "X999=999;". Only X0 to X63 are kept.
        many += QStringLiteral("X%1=%1;").arg(i);
    }
    const QVector<THardware> capped = parseHardwareReport(many);
    QCOMPARE(capped.size(), 64);
    QCOMPARE(capped.last().name, QStringLiteral("X63"));
}

void TestHardware::comparing_data() {
    QTest::addColumn<QVector<THardware>>("stored");
    QTest::addColumn<QVector<THardware>>("reported");
    QTest::addColumn<QStringList>("expected");
    // Expected rows come in the order REPLACED, then REMOVED, then ADDED, as the "gone and new"
    // row shows.
    QTest::newRow("first report adds everything")
        << items({}) << items({{"CPU", "c"}, {"HDD", "d"}})
        << QStringList{change(Added, "CPU", "c", ""), change(Added, "HDD", "d", "")};
    QTest::newRow("unchanged writes nothing")
        << items({{"CPU", "c"}, {"HDD", "d"}}) << items({{"HDD", "d"}, {"CPU", "c"}})
        << QStringList{};
    QTest::newRow("changed disk is replaced")
        << items({{"CPU", "c"}, {"HDD", "old"}}) << items({{"CPU", "c"}, {"HDD", "new"}})
        << QStringList{change(Replaced, "HDD", "new", "old")};
    QTest::newRow("gone and new, replaced first")
        << items({{"CD", "x"}, {"HDD", "old"}}) << items({{"HDD", "new"}, {"NET", "n"}})
        << QStringList{change(Replaced, "HDD", "new", "old"), change(Removed, "CD", "", "x"),
                       change(Added, "NET", "n", "")};
    // A stored empty value never matches a reported one. So it is added again on every report, and
    // no REMOVED row is written for it.
    QTest::newRow("empty value is added on every report")
        << items({{"RAM", ""}}) << items({{"RAM", ""}})
        << QStringList{change(Added, "RAM", "", "")};
    // Items with the same name are matched by value first. "a" pairs with the stored "a", and only
    // "b" is left to add.
    QTest::newRow("two reported, one stored, one matches")
        << items({{"HDD", "a"}}) << items({{"HDD", "b"}, {"HDD", "a"}})
        << QStringList{change(Added, "HDD", "b", "")};
    // When no value matches, the first unmatched reported item replaces the stored one, and the
    // rest are added.
    QTest::newRow("two reported, one stored, none matches")
        << items({{"HDD", "a"}}) << items({{"HDD", "b"}, {"HDD", "c"}})
        << QStringList{change(Replaced, "HDD", "b", "a"), change(Added, "HDD", "c", "")};
    QTest::newRow("stored twice matches once")
        << items({{"HDD", "a"}, {"HDD", "a"}}) << items({{"HDD", "a"}})
        << QStringList{change(Removed, "HDD", "", "a")};
    // Names are compared with case, so "cpu" and "CPU" are different items.
    QTest::newRow("names compared with case")
        << items({{"cpu", "c"}}) << items({{"CPU", "c"}})
        << QStringList{change(Removed, "cpu", "", "c"), change(Added, "CPU", "c", "")};
}

// Stores the "stored" report as the inventory, ignoring its changes, then checks the changes for
// the reported one.
void TestHardware::comparing() {
    ZK_REQUIRE_DATABASE();
    QFETCH(QVector<THardware>, stored);
    QFETCH(QVector<THardware>, reported);
    QFETCH(QStringList, expected);
    if (!compared_) {
        compared_ = std::make_unique<Compared>();
    }
    // Clears the table first, because compared_ is shared and each row must start from its own
    // inventory.
    compared_->db.admin(QStringLiteral("DELETE FROM hardware"));
    compared_->report(stored);
    QCOMPARE(compared_->report(reported), expected);
}

// Two simulated computers send reports over UDP. The test then counts the rows in the history and
// checks the log text.
void TestHardware::changedDiskOfSimulatedComputerIsLoggedAsReplaced() {
    ZK_REQUIRE_DATABASE();
    TestDatabase db;
    ClubFixture fixture(db, 2);
    db.store(QStringLiteral("ActivateHardwareControl"), QStringLiteral("1"));
    TestServer server;
    const SimulatorSettings settings = pairWithFreePorts(server.core().registry(), 2);
    server.logOn(db, QStringLiteral("t_staff"));
    // Counts history rows joined to their type names, filtered by a raw SQL condition.
    const auto history = [&](const QByteArray& where) {
        return db
            .admin(QStringLiteral("SELECT count(*) FROM hardwarehistory h JOIN hardwaretype t ON "
                                  "t.id = h.idhardwaretype WHERE ") +
                   QString::fromUtf8(where))
            .toInt();
    };

    ClientSimulator sim(settings);
    sim.setHardware(2, QStringLiteral("CPU=Celeron 1700;NET=mac=00:11;HDD=ST340016A;"));
    QVERIFY(sim.start());
    // The first computer's own report gives four rows, and the three-item list set above gives
    // three.
    QTRY_COMPARE(history("h.idcomputers = " + QByteArray::number(fixture.computerIds[0])), 4);
    QTRY_COMPARE(history("h.idcomputers = " + QByteArray::number(fixture.computerIds[1])), 3);
    // A first report produces only ADDED rows.
    QCOMPARE(history("h.comment <> 'ADDED'"), 0);
    // An "=" inside a value survives as far as the database.
    QCOMPARE(history("t.name = 'NET' AND h.hw_value = 'mac=00:11'"), 1);

    sim.setHardware(1, sim.hardware(1).replace(QStringLiteral("HDD=SIM-DISK-1"),
                                               QStringLiteral("HDD=WD800 it's new")));
    sim.restart(1);
    // Restarting makes the first computer report again, and only the changed disk is written, as
    // REPLACED.
    QTRY_COMPARE(history("h.comment = 'REPLACED'"), 1);
    // The quote in the new value is stored as sent. It is doubled here only because this is an SQL
    // literal.
    QCOMPARE(
        history("h.comment = 'REPLACED' AND t.name = 'HDD' AND h.hw_value = 'WD800 it''s new'"), 1);
    QCOMPARE(db.admin(QStringLiteral("SELECT string_agg(message, ' | ') FROM logs "
                                     "WHERE message LIKE '%REPLACED%'")),
             QStringLiteral("Computer 1 REPLACED HDD from (SIM-DISK-1) to (WD800 it's new)"));

    // The same report again writes nothing: the next change is the only row that follows.
    sim.restart(1);
    sim.setHardware(
        1, sim.hardware(1).replace(QStringLiteral("RAM=8192 MB"), QStringLiteral("RAM=16384 MB")));
    sim.restart(1);
    QTRY_COMPARE(history("h.comment = 'REPLACED'"), 2);
    // The unchanged resend adds nothing, so the total is 4 + 3 from the first reports, plus 2
    // REPLACED, giving 9.
    QCOMPARE(history("true"), 9);

    // A list of 10,000 characters, longer than a datagram carries, compared as it is.
    const QString longList =
        QStringLiteral("LONG=") + QString(10000, u'x') + QStringLiteral(";NOTE=a=b;;plain;");
    // Calls Compare directly inside guarded(), bypassing UDP, so a list longer than a datagram can
    // be tested.
    QVERIFY(server.core().guarded([&] { server.server().hardware().Compare(longList, 1); }));
    // LONG is kept to 5000 characters and NOTE keeps "a=b". "plain" becomes a value with an empty
    // name, and the empty item is skipped.
    QTRY_COMPARE(history("h.idcomputers = " + QByteArray::number(fixture.computerIds[1]) +
                         " AND h.comment = 'ADDED' AND ((t.name = 'LONG' AND length(h.hw_value) = "
                         "5000) OR (t.name = 'NOTE' AND h.hw_value = 'a=b') OR (t.name = '' AND "
                         "h.hw_value = 'plain'))"),
                 3);
    // The three items of the second computer's earlier report are missing from the long list, so
    // each is logged as REMOVED.
    QCOMPARE(history("h.idcomputers = " + QByteArray::number(fixture.computerIds[1]) +
                     " AND h.comment = 'REMOVED'"),
             3);
}

QTEST_GUILESS_MAIN(TestHardware)
#include "tst_hardware.moc"
