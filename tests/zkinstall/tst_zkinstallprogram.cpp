/*
 * Runs the built zkinstall program as a separate process and checks its exit code, its error text
 * and what it left in a PostgreSQL test cluster. Each run goes through test::runInstaller with
 * database_, a per-process database that cleanupTestCase drops. Results are read back by
 * firstColumn over a superuser connection. Tests that need a server skip through
 * ZK_REQUIRE_DATABASE when no cluster is available; those that only need a failed connection use a
 * closed port.
 */
#include "db/DbConnection.h"
#include "support/InstallerRun.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace zk;
using zk::test::InstallerRun;

namespace {

// Passed as the password in the failure rows, so the test can check that it never appears in the
// error text.
const QString kPassword = QStringLiteral("zki-secret-word");

// Binds an unused local port and returns its number; the server closes when it goes out of scope,
// so a connection to that port is refused.
QString closedPort() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return QString::number(server.serverPort());
}

}  // namespace

class TestZkinstallProgram : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void fewerThanThreeWordsShowUsage();
    void missingScriptIsReportedNotCreated();
    void connectionFailureListsErrors_data();
    void connectionFailureListsErrors();
    void runsScriptBatchByBatch();
    void stopsAtFailingBatch();

private:
    bool haveCluster() const { return test::TestDatabase::available(); }
    QString writeScript(const QString& name, const QByteArray& plainText);
    InstallerRun runInstaller(const QStringList& words);
    QStringList firstColumn(const QString& sql);

    QString database_;
    QTemporaryDir folder_;
};

void TestZkinstallProgram::initTestCase() {
    // ZK_STAGE_DIR must name the folder holding the built program, and the whole case fails early
    // if no executable is there.
    const QString program = qEnvironmentVariable("ZK_STAGE_DIR") + QStringLiteral("/zkinstall");
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));
    QVERIFY(folder_.isValid());
    // Blank and capitals: the name only works when the runner quotes it as an identifier.
    database_ = QStringLiteral("Zki Test %1").arg(QCoreApplication::applicationPid());
}

// Does nothing without a cluster; IF EXISTS covers runs that never created the database, and WITH
// (FORCE) ends sessions still attached to it.
void TestZkinstallProgram::cleanupTestCase() {
    if (!haveCluster()) {
        return;
    }
    DbConnection connection;
    test::openAsSuperuser(connection, QStringLiteral("postgres"));
    connection.execute(QByteArray("DROP DATABASE IF EXISTS ")
                           .append(connection.quotedIdentifier(database_))
                           .append(" WITH (FORCE)"));
}

void TestZkinstallProgram::fewerThanThreeWordsShowUsage() {
    const InstallerRun run = runInstaller({QStringLiteral("postgres"), QStringLiteral("null")});
    // Exit code 2 marks a usage mistake.
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.errors.startsWith(QLatin1String("Usage: zkinstall")), qPrintable(run.errors));
}

void TestZkinstallProgram::missingScriptIsReportedNotCreated() {
    const QString path = folder_.filePath(QStringLiteral("missing.zks"));
    // Without a cluster a closed port is used, and the error must still name the path, so a
    // missing script is reported even when no server answers.
    const QString server =
        haveCluster() ? test::clusterSocketServer() : QStringLiteral("127.0.0.1:") + closedPort();
    const InstallerRun run =
        runInstaller({QStringLiteral("postgres"), QStringLiteral("null"), path, server});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.errors.contains(path), qPrintable(run.errors));
    // The installer must not create the missing file while trying to open it.
    QVERIFY(!QFile::exists(path));
}

void TestZkinstallProgram::connectionFailureListsErrors_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("sqlState");

    // A refused TCP connection never reaches a server, so it has no SQL state.
    QTest::newRow("nobody listens")
        << QStringLiteral("postgres") << QStringLiteral("127.0.0.1:") + closedPort() << QString();
    // The server itself refuses a role it does not know, with state 28000.
    QTest::newRow("server refuses an unknown role")
        << QStringLiteral("zki_nobody") << test::clusterSocketServer() << QStringLiteral("28000");
}

void TestZkinstallProgram::connectionFailureListsErrors() {
    QFETCH(QString, user);
    QFETCH(QString, server);
    QFETCH(QString, sqlState);
    // Only the row that talks to a real server needs the cluster.
    if (!sqlState.isEmpty()) {
        ZK_REQUIRE_DATABASE();
    }

    // The script is valid, so only the connection can fail.
    const QString script = writeScript(QStringLiteral("unused.zks"), "SELECT 1\nGO\n");
    const InstallerRun run = runInstaller({user, kPassword, script, server});
    QCOMPARE(run.exitCode, 1);
    // The output starts with the heading and Description line that ConnectionFailed builds.
    QVERIFY2(run.errors.startsWith(QStringLiteral("Ошибка при подключении:\nDescription: ")),
             qPrintable(run.errors));
    // A line end must follow the state line even for the only error, so the program ends its
    // output with one.
    QVERIFY2(
        run.errors.contains(QStringLiteral("\nNative error: 0\nSQL State: ") + sqlState + u'\n'),
        qPrintable(run.errors));
    QVERIFY(!run.errors.contains(kPassword));
}

void TestZkinstallProgram::runsScriptBatchByBatch() {
    ZK_REQUIRE_DATABASE();
    // A line holding only GO, in any case and with blanks around it, separates batches.
    const QString script =
        writeScript(QStringLiteral("install.zks"),
                    "CREATE TABLE probe (step text PRIMARY KEY, val text)\n"
                    "  go  \n"
                    "\n"
                    "INSERT INTO probe VALUES ('date', '03/04/05'::date::text);\n"
                    "INS\tERT INTO probe VALUES ('tab', 'x\ty');\n"
                    "INSERT INTO probe VALUES ('empty line', $$a\n"
                    "\n"
                    "b$$);\n"
                    " Go \n"
                    "INSERT INTO probe VALUES ('after the last GO', 'x');\n");
    // NULL as the password means no password.
    const InstallerRun run = runInstaller(
        {QStringLiteral("postgres"), QStringLiteral("NULL"), script, test::clusterSocketServer()});
    // The error text is compared before the exit code, so a failure shows the program's own
    // message.
    QCOMPARE(run.errors, QString());
    QCOMPARE(run.exitCode, 0);
    // The rows show what the runner did. Tabs are dropped even inside a keyword and a string
    // literal, and '03/04/05' is read year first. The empty line inside the dollar quote turns "a"
    // and "b" into "a \nb". The row after the last GO is missing, so text after the final
    // separator is not run.
    QCOMPARE(firstColumn(QStringLiteral("SELECT step || '=' || val FROM probe ORDER BY step")),
             (QStringList{QStringLiteral("date=2003-04-05"), QStringLiteral("empty line=a \nb"),
                          QStringLiteral("tab=xy")}));
}

void TestZkinstallProgram::stopsAtFailingBatch() {
    ZK_REQUIRE_DATABASE();
    const QString script = writeScript(QStringLiteral("failing.zks"),
                                       "CREATE TABLE failure_probe (step text)\n"
                                       "GO\n"
                                       "INSERT INTO failure_probe VALUES ('before GO;')\n"
                                       "GO;\n"
                                       "GO\n"
                                       "INSERT INTO failure_probe VALUES ('after the failure')\n"
                                       "GO\n");
    const InstallerRun run = runInstaller(
        {QStringLiteral("postgres"), QStringLiteral("null"), script, test::clusterSocketServer()});
    QCOMPARE(run.exitCode, 1);
    // The error gives the batch's line range, the closing GO included, and quotes the batch's
    // text.
    QVERIFY2(run.errors.contains(QLatin1String("lines 3 to 5")), qPrintable(run.errors));
    QVERIFY2(run.errors.contains(QLatin1String("INSERT INTO failure_probe VALUES ('before GO;')")),
             qPrintable(run.errors));
    // A count of zero shows three things: the table from the first batch exists, the failed INSERT
    // added nothing, and the batch after the failure never ran.
    QCOMPARE(firstColumn(QStringLiteral("SELECT count(*) FROM failure_probe")),
             QStringList{QStringLiteral("0")});
}

QString TestZkinstallProgram::writeScript(const QString& name, const QByteArray& plainText) {
    return test::writeInstallScript(folder_.filePath(name), plainText);
}

InstallerRun TestZkinstallProgram::runInstaller(const QStringList& words) {
    return test::runInstaller(words, database_);
}

// Opens its own superuser connection to the test database and returns the first column of every
// row as text.
QStringList TestZkinstallProgram::firstColumn(const QString& sql) {
    DbConnection connection;
    QStringList values;
    try {
        test::openAsSuperuser(connection, database_);
        const DbRows rows = connection.query(sql);
        for (int row = 0; row < rows.rowCount(); ++row) {
            values.append(rows.text(row, rows.columns().first()));
        }
    } catch (const std::runtime_error& error) {
        // A failure is returned as a value, so the QCOMPARE that uses the list prints the
        // database's message instead of throwing.
        values.append(QString::fromUtf8(error.what()));
    }
    return values;
}

QTEST_GUILESS_MAIN(TestZkinstallProgram)
#include "tst_zkinstallprogram.moc"
