// The upgrade chain, with the real installer and the real install script: a club database as it
// stood before the upgrade steps keeps every row and ends with the schema of a fresh install; a
// second run changes nothing; a step that fails is undone and named; a database the script does
// not describe is left alone.
#include "support/InstallerRun.h"
#include "support/TestDatabase.h"
#include "zkinstall/ScriptCipher.h"
#include "zkinstall/ScriptFile.h"
#include "zkinstall/ScriptKey.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace zk;
using namespace zk::install;
using zk::test::InstallerRun;
using zk::test::TestDatabase;

namespace {

// Sessions, accounts and money as plain rows of the baseline's tables, written as their owner.
constexpr QByteArrayView kClubRows = R"sql(
SET ROLE zk_owner;
INSERT INTO users (id, name, idusersgroup) VALUES (1, 'desk', 1), (2, 'boss', 3);
INSERT INTO registry (key, value) VALUES ('ClubName', 'Upgraded club'), ('desk\bShowTechCompsInfo', '1')
    ON CONFLICT (key) DO UPDATE SET value = excluded.value;
INSERT INTO computers (id, number, ipaddress) VALUES (1, 1, '10.0.0.1'), (2, 2, '10.0.0.2'),
    (3, 3, '10.0.0.3');
INSERT INTO tarifs (id, name, roundmoney) VALUES (1, 'Day', 0.5);
INSERT INTO tarifsvariants (idtarifs, name, start, stop, cost, daysofweek)
    VALUES (1, 'all day', '08:00', '00:00', 60, '12345'), (1, 'night', '22:00', '08:00', 150, '1234567');
-- Anna's password as the server stored it, which the upgrade keeps for the database's own checks.
INSERT INTO accounts (id, name, password, balance, summary, seccodes, isblocked, zerobalance)
    VALUES (1, 'anna', '$argon2id$v=19$m=8192,t=3,p=1$dNOlM7CLJ9/EUtP3MrABGg$5jUjjd9LcDg3iUujgzyAo9YOUId1lZPEiwVCH1jhiuk',
            150.5, 400, '', false, 0),
           (2, 'Boris', '', 0.25, 10, '1234', true, -50);
INSERT INTO accountsdiscount (summary, discount) VALUES (300, 5), (1000, 10);
INSERT INTO sessions (id, idcomputers, idtarifs, idclients, start, stop, payed, cost, operator,
                      stopped, stopoperator, description)
    VALUES (1, 1, 1, NULL, '2024-03-01 10:00', '2024-03-01 11:00', 60, 60, 1, 1, 1, 'guest'),
           (2, 2, 1, 1, '2024-03-01 10:30', '2024-03-01 12:30', 120, NULL, 1, 0, NULL, 'Анна');
INSERT INTO sessionsadd (idsessions, idcomputers, start, stop, money, moment, operator, closed)
    VALUES (1, 1, '2024-03-01 10:00', '2024-03-01 11:00', 60, '2024-03-01 10:00', 1, 1),
           (2, 2, '2024-03-01 10:30', '2024-03-01 11:30', 100, '2024-03-01 10:30', 1, 1),
           (2, 3, '2024-03-01 10:30', '2024-03-01 12:30', 20, '2024-03-01 11:30', 1, 0);
INSERT INTO accountsmoney (idaccounts, moment, summa, balance, kind, idsessions, operator)
    VALUES (1, '2024-02-28 18:00', 400, 400, 'pay', NULL, 2),
           (1, '2024-03-01 10:30', -120, 280, 'session', 2, 1),
           (1, '2024-03-01 12:00', -129.5, 150.5, 'return', NULL, 1),
           (2, '2024-02-20 09:00', 10, 10, 'pay', NULL, 1),
           (2, '2024-02-21 09:00', -9.75, 0.25, 'correction', NULL, 2);
INSERT INTO servicesbase (id, name, price) VALUES (1, 'Coffee', 2.5);
INSERT INTO servicessold (idservicesbase, name, price, count, summa, moment, operator)
    VALUES (1, 'Coffee', 2.5, 2, 5, '2024-03-01 11:00', 1);
INSERT INTO shifts (moment, summa, comment, operator) VALUES ('2024-03-01 20:00', 185, 'evening', 1);
INSERT INTO logs (moment, prioritet, message, idusers) VALUES ('2024-03-01 10:00', 0, 'Logged on', 1);
INSERT INTO journalop (moment, idusers, action, address) VALUES ('2024-03-01 10:00', 1, 'logon', '10.0.0.9');
INSERT INTO uncontrolclub (start, stop) VALUES ('2024-02-29 23:00', '2024-03-01 09:00');
RESET ROLE;
)sql";

// Readable totals beside the row fingerprints, in the baseline's columns.
const QStringList kTotals = {
    QStringLiteral("SELECT sum(payed)::text FROM sessions"),
    QStringLiteral("SELECT sum(money)::text FROM sessionsadd"),
    QStringLiteral("SELECT sum(balance)::text FROM accounts"),
    QStringLiteral("SELECT sum(summa)::text FROM accountsmoney"),
    QStringLiteral("SELECT count(*)::text FROM sessionsadd WHERE closed = 0"),
    QStringLiteral("SELECT value FROM registry WHERE key = 'BaseVersion'"),
};

// Reads the staged, enciphered install script from ZK_STAGE_DIR and deciphers it with the built-in
// key. It returns an empty array when the file cannot be opened, so the marker check in
// initTestCase fails instead of the tests running on no script.
QByteArray installedScript() {
    QFile file(qEnvironmentVariable("ZK_STAGE_DIR") + QStringLiteral("/zelkar-install.zks"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return decipherScript(file, ScriptCipher(builtInScriptKey()));
}

// The parts of the script, each with its marker line, keyed by the marker.
QList<std::pair<QByteArray, QByteArray>> partsOf(const QByteArray& script) {
    // Lines before the first marker belong to no part and are dropped.
    QList<std::pair<QByteArray, QByteArray>> parts;
    for (const QByteArray& line : script.split('\n')) {
        // The marker opens a new part before the append below runs, so each part's text starts
        // with its own marker line.
        if (line.startsWith("--zk:")) {
            parts.append({line, QByteArray()});
        }
        if (!parts.isEmpty()) {
            // split removed the newlines, so each line gets one back. The empty piece after a
            // final newline adds one more: "a\n--zk:x\nb\n" gives the single part "--zk:x" with
            // text "--zk:x\nb\n\n".
            parts.last().second += line + '\n';
        }
    }
    return parts;
}

// Keeps the script's order and each kept part's marker line, so the joined text is still a script
// the installer can split into parts.
QByteArray joinedParts(const QByteArray& script,
                       const std::function<bool(const QByteArray& marker)>& keep) {
    QByteArray joined;
    for (const auto& [marker, text] : partsOf(script)) {
        if (keep(marker)) {
            joined += text;
        }
    }
    return joined;
}

// One answer per statement, in the statements' order, so two runs can be compared item by item.
QStringList resultRows(const TestDatabase& db, const QStringList& statements) {
    QStringList values;
    for (const QString& sql : statements) {
        values.append(db.admin(sql));
    }
    return values;
}

}  // namespace

// Each test function builds its own TestDatabase objects. script_ is the deciphered text used to
// make variant scripts, and fullScript_ is the staged file passed to the installer as it is.
class TestUpgrade : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init() { ZK_REQUIRE_DATABASE(); }
    void upgradeKeepsEveryRowAndEndsAsAFreshInstall_data();
    void upgradeKeepsEveryRowAndEndsAsAFreshInstall();
    void failingStepIsUndoneAndNamed();
    void databaseTheScriptDoesNotDescribeIsLeftAlone_data();
    void databaseTheScriptDoesNotDescribeIsLeftAlone();

private:
    // Variant scripts go into folder_, so they live only as long as the test object.
    QString writeScript(const QString& name, const QByteArray& plainText);
    InstallerRun install(const QString& scriptPath, const TestDatabase& db);
    QString schemaOf(const TestDatabase& db);
    // A fingerprint of every table's rows; of the store only the keys listed, when a list (SQL
    // literals) is given.
    QStringList rowsOf(const TestDatabase& db, const QMap<QString, QString>& columns,
                       const QString& storeKeys = QString());
    QMap<QString, QString> columnsOf(const TestDatabase& db);

    QByteArray script_;
    // Path of the staged enciphered script, the same file installedScript reads.
    QString fullScript_;
    QTemporaryDir folder_;
};

// Qt runs initTestCase before any _data function, and the data functions read script_, so it must
// be filled here first.
void TestUpgrade::initTestCase() {
    script_ = installedScript();
    // The leading newline means only a marker at the start of a line counts, and the trailing
    // space matches a step marker followed by its name.
    QVERIFY2(script_.contains("\n--zk:step "), "the install script holds upgrade steps");
    QVERIFY(folder_.isValid());
    fullScript_ = qEnvironmentVariable("ZK_STAGE_DIR") + QStringLiteral("/zelkar-install.zks");
}

// The first row is the baseline part alone. The second row keeps every part except the steps,
// which is how a club installed before the steps looks.
void TestUpgrade::upgradeKeepsEveryRowAndEndsAsAFreshInstall_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::newRow("the baseline alone")
        << joinedParts(script_, [](const QByteArray& marker) { return marker == "--zk:baseline"; });
    // What a club installed before the steps existed holds: the baseline and its functions.
    QTest::newRow("installed before the steps were recorded") << joinedParts(
        script_, [](const QByteArray& marker) { return !marker.startsWith("--zk:step "); });
}

void TestUpgrade::upgradeKeepsEveryRowAndEndsAsAFreshInstall() {
    QFETCH(QByteArray, before);

    TestDatabase old(TestDatabase::Content::Nothing);
    const InstallerRun oldInstall = install(writeScript(QStringLiteral("old.zks"), before), old);
    QVERIFY2(oldInstall.exitCode == 0, qPrintable(oldInstall.errors));
    // to_regclass gives NULL for a missing table, which reads back as an empty string here. The
    // old database must therefore lack upgradesteps, which proves the installer started from an
    // install made before the steps.
    QCOMPARE(old.admin(QStringLiteral("SELECT to_regclass('upgradesteps')::text")), QString());
    // The club rows go in after the old install, as zk_owner, and become the data the upgrade must
    // keep.
    old.adminScript(kClubRows.toByteArray());
    // Columns are taken from the old database and reused after the upgrade. Columns added by steps
    // then stay out of the fingerprints, while every old column must keep its values.
    const QMap<QString, QString> oldColumns = columnsOf(old);
    const QStringList oldRows = rowsOf(old, oldColumns);
    const QStringList oldTotals = resultRows(old, kTotals);
    // Sessions paid 60+120=180 and sessionsadd money 60+100+20=180. Account balances are
    // 150.5+0.25=150.75, and money moves are 400-120-129.5+10-9.75=150.75. One sessionsadd row is
    // still open.
    QCOMPARE(oldTotals, (QStringList{QStringLiteral("180.0000"), QStringLiteral("180.0000"),
                                     QStringLiteral("150.7500"), QStringLiteral("150.7500"),
                                     QStringLiteral("1"), QStringLiteral("3.7")}));

    // The upgrade adds the store's defaults beside the keys the club had.
    const QString oldKeys =
        old.admin(QStringLiteral("SELECT string_agg(quote_literal(key), ', ') FROM registry"));
    // The full script runs against the old database, so the installer has to upgrade it.
    const InstallerRun upgrade = install(fullScript_, old);
    QVERIFY2(upgrade.exitCode == 0, qPrintable(upgrade.errors));
    // registry is compared only on the keys the club had, because the upgrade adds default keys
    // beside them. Every other table is compared whole.
    QCOMPARE(rowsOf(old, oldColumns, oldKeys), oldRows);
    QCOMPARE(resultRows(old, kTotals), oldTotals);
    // The left join leaves a row for each default key missing from registry, so a count of 0 means
    // every default is present.
    QCOMPARE(old.admin(QStringLiteral("SELECT count(*) FROM registrydefaults d "
                                      "LEFT JOIN registry r ON r.key = d.key WHERE r.key IS NULL")),
             QStringLiteral("0"));

    // A fresh install of the same script is the reference the upgraded schema must equal.
    TestDatabase fresh(TestDatabase::Content::Nothing);
    const InstallerRun freshInstall = install(fullScript_, fresh);
    QVERIFY2(freshInstall.exitCode == 0, qPrintable(freshInstall.errors));
    const QString upgradedSchema = schemaOf(old);
    // schemaOf returns an error text when pg_dump fails. Checking for the table keeps two equal
    // failure texts from passing the comparison below.
    QVERIFY(upgradedSchema.contains(QLatin1String("CREATE TABLE public.upgradesteps")));
    QCOMPARE(upgradedSchema, schemaOf(fresh));
    // Includes each step's checksum and applied value, so the second run below shows if any step
    // was applied again.
    const QString steps = QStringLiteral(
        "SELECT string_agg(name || ' ' || checksum || ' ' || applied, ', ' ORDER BY name) "
        "FROM upgradesteps");
    QCOMPARE(old.admin(QStringLiteral("SELECT string_agg(name, ' ' ORDER BY name) FROM "
                                      "upgradesteps")),
             fresh.admin(QStringLiteral("SELECT string_agg(name, ' ' ORDER BY name) FROM "
                                        "upgradesteps")));

    // Once more: nothing left to do, nothing changes.
    const QString appliedSteps = old.admin(steps);
    // A second run on the already upgraded database.
    const InstallerRun again = install(fullScript_, old);
    QVERIFY2(again.exitCode == 0, qPrintable(again.errors));
    // An unchanged applied value for every step means no step ran again.
    QCOMPARE(old.admin(steps), appliedSteps);
    QCOMPARE(rowsOf(old, oldColumns, oldKeys), oldRows);
    QCOMPARE(schemaOf(old), upgradedSchema);
}

// Starts from a full install holding the club rows, then runs a script with one extra step that
// fails partway through.
void TestUpgrade::failingStepIsUndoneAndNamed() {
    TestDatabase db(TestDatabase::Content::Nothing);
    QCOMPARE(install(fullScript_, db).exitCode, 0);
    db.adminScript(kClubRows.toByteArray());
    const QMap<QString, QString> columns = columnsOf(db);
    const QStringList rows = rowsOf(db, columns);
    const QString schema = schemaOf(db);

    // The step goes in just before the functions marker. It creates a table, zeroes every balance,
    // then divides by zero, with GO lines between the statements. If the marker is not found on a
    // line of its own, nothing is replaced and the exit-code check fails.
    QByteArray failing = script_;
    failing.replace("\n--zk:functions\n",
                    "\n--zk:step 9999_breaks_halfway\n"
                    "CREATE TABLE upgrade_probe (id integer)\nGO\n"
                    "UPDATE accounts SET balance = 0\nGO\n"
                    "SELECT 1 / 0\nGO\n"
                    "--zk:functions\n");
    const InstallerRun run = install(writeScript(QStringLiteral("failing.zks"), failing), db);
    // The installer must exit with 1 for the failed step.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.errors.contains(QLatin1String("Upgrade step 9999_breaks_halfway failed")),
             qPrintable(run.errors));
    // 22012 is PostgreSQL's SQLSTATE for division by zero, so the reported error must carry the
    // database's own code.
    QVERIFY2(run.errors.contains(QLatin1String("22012")), qPrintable(run.errors));
    // No probe table, no recorded step, unchanged rows (balances included) and an unchanged
    // schema: the statements run before the division were all undone.
    QCOMPARE(db.admin(QStringLiteral("SELECT to_regclass('upgrade_probe')::text")), QString());
    QCOMPARE(db.admin(QStringLiteral("SELECT count(*) FROM upgradesteps WHERE name LIKE '9999%'")),
             QStringLiteral("0"));
    QCOMPARE(rowsOf(db, columns), rows);
    QCOMPARE(schemaOf(db), schema);
}

// Each row is a change made after a full install, paired with text the installer's errors must
// hold when it refuses the database. The second row sets every step's checksum to zeros.
void TestUpgrade::databaseTheScriptDoesNotDescribeIsLeftAlone_data() {
    QTest::addColumn<QByteArray>("change");
    QTest::addColumn<QString>("told");

    QTest::newRow("a step the script does not hold")
        << QByteArray(
               "INSERT INTO upgradesteps (name, checksum) "
               "VALUES ('9000_from_a_newer_program', repeat('a', 64))")
        << QStringLiteral("9000_from_a_newer_program");
    QTest::newRow("an applied step that was edited since")
        << QByteArray("UPDATE upgradesteps SET checksum = repeat('0', 64)")
        << QStringLiteral("must never change");
    QTest::newRow("a function no longer in the script")
        << QByteArray(
               "SET ROLE zk_owner;\n"
               "CREATE FUNCTION \"Leftover\"() RETURNS integer LANGUAGE sql SECURITY "
               "DEFINER SET search_path = public, pg_temp AS 'SELECT 1';\n"
               "COMMENT ON FUNCTION \"Leftover\"() IS 'dropped from the functions';\n"
               "RESET ROLE;")
        << QStringLiteral("\"Leftover\"() is not in database/functions any more");
    QTest::newRow("a table granted to a group")
        << QByteArray("GRANT SELECT ON registry TO zk_staff")
        << QStringLiteral("registry grants privileges to a role other than zk_owner");
}

// The schema is taken after the change, so only what the second run might do is checked. That run
// must exit with 1, name the problem and leave the schema as it was.
void TestUpgrade::databaseTheScriptDoesNotDescribeIsLeftAlone() {
    QFETCH(QByteArray, change);
    QFETCH(QString, told);

    TestDatabase db(TestDatabase::Content::Nothing);
    QCOMPARE(install(fullScript_, db).exitCode, 0);
    db.adminScript(change);
    const QString schema = schemaOf(db);
    const InstallerRun run = install(fullScript_, db);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.errors.contains(told), qPrintable(run.errors));
    QCOMPARE(schemaOf(db), schema);
}

QString TestUpgrade::writeScript(const QString& name, const QByteArray& plainText) {
    return test::writeInstallScript(folder_.filePath(name), plainText);
}

// The database's name goes to runInstaller beside the argument list, and scriptPath is the third
// argument.
InstallerRun TestUpgrade::install(const QString& scriptPath, const TestDatabase& db) {
    return test::runInstaller({QStringLiteral("postgres"), QStringLiteral("null"), scriptPath,
                               test::clusterSocketServer()},
                              db.name());
}

// pg_dump's view of the schema, with what must differ between two databases taken out: the
// database's name and the random key of the \restrict lines.
QString TestUpgrade::schemaOf(const TestDatabase& db) {
    // Dumps the schema only, as postgres, at ZK_TEST_PGHOST and ZK_TEST_PGPORT, never asking for a
    // password.
    QProcess dump;
    dump.start(QStringLiteral("pg_dump"),
               {QStringLiteral("--schema-only"), QStringLiteral("--no-password"),
                QStringLiteral("-h"), qEnvironmentVariable("ZK_TEST_PGHOST"), QStringLiteral("-p"),
                qEnvironmentVariable("ZK_TEST_PGPORT"), QStringLiteral("-U"),
                QStringLiteral("postgres"), db.name()});
    // On a timeout after 60 s, a crash or a nonzero exit, this returns a text starting "pg_dump
    // failed: ". A comparison then fails with the reason shown instead of the test stopping.
    if (!dump.waitForFinished(60000) || dump.exitStatus() != QProcess::NormalExit ||
        dump.exitCode() != 0) {
        return QStringLiteral("pg_dump failed: ") + dump.errorString() +
               QString::fromUtf8(dump.readAllStandardError());
    }
    // The C++ literal turns into a regex matching one literal backslash, then "restrict" or
    // "unrestrict". MultilineOption makes ^ and $ match at each line, so only those lines are
    // emptied.
    static const QRegularExpression restrictLine(QStringLiteral("^\\\\(un)?restrict .*$"),
                                                 QRegularExpression::MultilineOption);
    // Each dump names its own database, so the name is replaced before two dumps are compared.
    return QString::fromUtf8(dump.readAllStandardOutput())
        .remove(restrictLine)
        .replace(db.name(), QStringLiteral("<database>"));
}

// Every table's columns, as the database has them now.
QMap<QString, QString> TestUpgrade::columnsOf(const TestDatabase& db) {
    // information_schema.tables also lists views, so views in public get an entry too.
    QMap<QString, QString> columns;
    const QStringList tables =
        db.admin(QStringLiteral("SELECT string_agg(table_name, ' ' ORDER BY table_name) "
                                "FROM information_schema.tables WHERE table_schema = 'public'"))
            .split(u' ');
    for (const QString& table : tables) {
        // quote_ident keeps mixed-case or reserved names usable in the SELECT built by rowsOf. The
        // table name is bound as $1, not pasted into the query.
        columns.insert(table,
                       db.admin(QStringLiteral("SELECT string_agg(quote_ident(column_name), ', ' "
                                               "ORDER BY ordinal_position) FROM "
                                               "information_schema.columns WHERE table_schema = "
                                               "'public' AND table_name = $1"),
                                {table}));
    }
    return columns;
}

// A fingerprint of each table's rows in the given columns: a row lost or changed shows.
QStringList TestUpgrade::rowsOf(const TestDatabase& db, const QMap<QString, QString>& columns,
                                const QString& storeKeys) {
    // Each entry reads "table count hash". Rows are sorted by their text form before hashing, so
    // storage order does not matter. An empty table gives a count of 0 and an empty hash through
    // coalesce.
    QStringList fingerprints;
    // QMap iterates its keys in sorted order, so two calls list the tables in the same order.
    for (auto table = columns.begin(); table != columns.end(); ++table) {
        // Only registry is filtered, and only when keys are given. storeKeys is a list of quoted
        // literals such as 'ClubName', 'BaseVersion' dropped into IN (...).
        const QString where = table.key() == QLatin1String("registry") && !storeKeys.isEmpty()
                                  ? QStringLiteral(" WHERE key IN (%1)").arg(storeKeys)
                                  : QString();
        fingerprints.append(
            table.key() + u' ' +
            db.admin(QStringLiteral("SELECT count(*) || ' ' || coalesce(md5(string_agg(r::text, "
                                    "E'\\n' ORDER BY r::text)), '') FROM (SELECT %1 FROM %2%3) r")
                         .arg(table.value(), table.key(), where)));
    }
    return fingerprints;
}

QTEST_GUILESS_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
