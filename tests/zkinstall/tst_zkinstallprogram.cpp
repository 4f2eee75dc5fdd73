#include "ScriptCipher.h"
#include "ScriptFile.h"
#include "ScriptKey.h"

#include <libpq-fe.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace zk::install;

namespace {

struct InstallerRun {
    int exitCode = -1;
    QString errors;
};

struct Finisher {
    void operator()(PGconn* connection) const { PQfinish(connection); }
};
using Connection = std::unique_ptr<PGconn, Finisher>;

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

const QString kPassword = QStringLiteral("zki-secret-word");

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
    bool haveCluster() const { return !pgHost_.isEmpty(); }
    QString clusterServer() const { return pgHost_ + u':' + pgPort_; }
    QString writeScript(const QString& name, const QByteArray& plainText);
    InstallerRun runInstaller(const QStringList& words);
    Connection connectTo(const QString& database);
    QStringList firstColumn(const QString& sql);

    QString program_;
    QString pgHost_;
    QString pgPort_;
    QString database_;
    QTemporaryDir folder_;
};

void TestZkinstallProgram::initTestCase() {
    program_ = qEnvironmentVariable("ZK_STAGE_DIR") + QStringLiteral("/zkinstall");
    QVERIFY2(QFileInfo(program_).isExecutable(), qPrintable(program_));
    QVERIFY(folder_.isValid());
    pgHost_ = qEnvironmentVariable("ZK_TEST_PGHOST");
    pgPort_ = qEnvironmentVariable("ZK_TEST_PGPORT", QStringLiteral("5432"));
    // Blank and capitals: the name only works when the runner quotes it as an identifier.
    database_ = QStringLiteral("Zki Test %1").arg(QCoreApplication::applicationPid());
}

void TestZkinstallProgram::cleanupTestCase() {
    if (!haveCluster()) {
        return;
    }
    const Connection connection = connectTo(QStringLiteral("postgres"));
    QCOMPARE(PQstatus(connection.get()), CONNECTION_OK);
    const QByteArray name = database_.toUtf8();
    char* quoted = PQescapeIdentifier(connection.get(), name.constData(), name.size());
    const Result result(PQexec(
        connection.get(),
        QByteArray("DROP DATABASE IF EXISTS ").append(quoted).append(" WITH (FORCE)").constData()));
    PQfreemem(quoted);
    QCOMPARE(PQresultStatus(result.get()), PGRES_COMMAND_OK);
}

void TestZkinstallProgram::fewerThanThreeWordsShowUsage() {
    const InstallerRun run = runInstaller({QStringLiteral("postgres"), QStringLiteral("null")});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.errors.startsWith(QLatin1String("Usage: zkinstall")), qPrintable(run.errors));
}

void TestZkinstallProgram::missingScriptIsReportedNotCreated() {
    const QString path = folder_.filePath(QStringLiteral("missing.zks"));
    const QString server =
        haveCluster() ? clusterServer() : QStringLiteral("127.0.0.1:") + closedPort();
    const InstallerRun run =
        runInstaller({QStringLiteral("postgres"), QStringLiteral("null"), path, server});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.errors.contains(path), qPrintable(run.errors));
    QVERIFY(!QFile::exists(path));
}

void TestZkinstallProgram::connectionFailureListsErrors_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("sqlState");

    QTest::newRow("nobody listens")
        << QStringLiteral("postgres") << QStringLiteral("127.0.0.1:") + closedPort() << QString();
    QTest::newRow("server refuses an unknown role")
        << QStringLiteral("zki_nobody") << clusterServer() << QStringLiteral("28000");
}

void TestZkinstallProgram::connectionFailureListsErrors() {
    QFETCH(QString, user);
    QFETCH(QString, server);
    QFETCH(QString, sqlState);
    if (!sqlState.isEmpty() && !haveCluster()) {
        QSKIP("ZK_TEST_PGHOST names no PostgreSQL cluster");
    }

    const QString script = writeScript(QStringLiteral("unused.zks"), "SELECT 1\nGO\n");
    const InstallerRun run = runInstaller({user, kPassword, script, server});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.errors.startsWith(QStringLiteral("Ошибка при подключении:\nDescription: ")),
             qPrintable(run.errors));
    QVERIFY2(
        run.errors.contains(QStringLiteral("\nNative error: 0\nSQL State: ") + sqlState + u'\n'),
        qPrintable(run.errors));
    QVERIFY(!run.errors.contains(kPassword));
}

void TestZkinstallProgram::runsScriptBatchByBatch() {
    if (!haveCluster()) {
        QSKIP("ZK_TEST_PGHOST names no PostgreSQL cluster");
    }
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
    const InstallerRun run =
        runInstaller({QStringLiteral("postgres"), QStringLiteral("NULL"), script, clusterServer()});
    QCOMPARE(run.errors, QString());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(firstColumn(QStringLiteral("SELECT step || '=' || val FROM probe ORDER BY step")),
             (QStringList{QStringLiteral("date=2003-04-05"), QStringLiteral("empty line=a \nb"),
                          QStringLiteral("tab=xy")}));
}

void TestZkinstallProgram::stopsAtFailingBatch() {
    if (!haveCluster()) {
        QSKIP("ZK_TEST_PGHOST names no PostgreSQL cluster");
    }
    const QString script = writeScript(QStringLiteral("failing.zks"),
                                       "CREATE TABLE failure_probe (step text)\n"
                                       "GO\n"
                                       "INSERT INTO failure_probe VALUES ('before GO;')\n"
                                       "GO;\n"
                                       "GO\n"
                                       "INSERT INTO failure_probe VALUES ('after the failure')\n"
                                       "GO\n");
    const InstallerRun run =
        runInstaller({QStringLiteral("postgres"), QStringLiteral("null"), script, clusterServer()});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.errors.contains(QLatin1String("lines 3 to 5")), qPrintable(run.errors));
    QVERIFY2(run.errors.contains(QLatin1String("INSERT INTO failure_probe VALUES ('before GO;')")),
             qPrintable(run.errors));
    QCOMPARE(firstColumn(QStringLiteral("SELECT count(*) FROM failure_probe")),
             QStringList{QStringLiteral("0")});
}

QString TestZkinstallProgram::writeScript(const QString& name, const QByteArray& plainText) {
    const QString path = folder_.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(encipherScript(plainText, ScriptCipher(builtInScriptKey())));
    }
    return path;
}

InstallerRun TestZkinstallProgram::runInstaller(const QStringList& words) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"ZK_SCRIPT_KEY", "ZK_SCRIPT_KEY_FILE", "ZK_INSTALL_VERBOSE"}) {
        environment.remove(QString::fromLatin1(name));
    }
    environment.insert(QStringLiteral("ZK_DATABASE"), database_);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program_, words);
    InstallerRun run;
    if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit) {
        run.exitCode = process.exitCode();
    } else {
        process.kill();
        process.waitForFinished();
    }
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

Connection TestZkinstallProgram::connectTo(const QString& database) {
    const QByteArray host = pgHost_.toUtf8();
    const QByteArray port = pgPort_.toUtf8();
    const QByteArray name = database.toUtf8();
    const char* const keywords[] = {"host", "port", "dbname", "user", nullptr};
    const char* const values[] = {host.constData(), port.constData(), name.constData(), "postgres",
                                  nullptr};
    return Connection(PQconnectdbParams(keywords, values, 0));
}

QStringList TestZkinstallProgram::firstColumn(const QString& sql) {
    const Connection connection = connectTo(database_);
    const Result result(PQexec(connection.get(), sql.toUtf8().constData()));
    QStringList values;
    if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) {
        values.append(QString::fromUtf8(PQerrorMessage(connection.get())));
        return values;
    }
    for (int row = 0; row < PQntuples(result.get()); ++row) {
        values.append(QString::fromUtf8(PQgetvalue(result.get(), row, 0)));
    }
    return values;
}

QTEST_GUILESS_MAIN(TestZkinstallProgram)
#include "tst_zkinstallprogram.moc"
