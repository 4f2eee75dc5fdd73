/*
 * Gives each test a database of its own on the test cluster, along with a superuser route into it.
 * The constructor creates the database, either empty or copied from zk_template with connect
 * rights granted only to the three staff roles, and the destructor drops it. In between, admin and
 * adminScript run statements as postgres on a fresh connection per call, while login returns what
 * a gateway needs to connect as one of the test logins over TCP.
 */
#include "support/TestDatabase.h"

#include "db/DbConnection.h"

#include <QCoreApplication>
#include <QtTest>
#include <atomic>
#include <stdexcept>

namespace zk::test {
namespace {

QString adminOn(const QString& database, const QString& sql, const QStringList& params) {
    DbConnection connection;
    openAsSuperuser(connection, database);
    QVector<QByteArray> values;
    for (const QString& p : params) {
        values.append(p.toUtf8());
    }
    const DbRows rows = connection.query(sql, values);
    // Only the first column of the first row comes back, as text; a statement that returns no rows
    // gives an empty string.
    return rows.isEmpty() ? QString() : rows.text(0, rows.columns().first());
}

}  // namespace

void openAsSuperuser(DbConnection& connection, const QString& database) {
    ConnectionSettings settings;
    settings.server = {qEnvironmentVariable("ZK_TEST_PGHOST"),
                       qEnvironmentVariable("ZK_TEST_PGPORT")};
    settings.database = database;
    settings.user = QStringLiteral("postgres");
    settings.applicationName = QStringLiteral("zk tests");
    // A refused connection becomes an exception, so test code need not check each admin call.
    if (const std::optional<ConnectFailure> failure = connection.open(settings)) {
        throw std::runtime_error("admin connection: " + failure->description.toStdString());
    }
}

bool TestDatabase::available() {
    return qEnvironmentVariableIsSet("ZK_TEST_PGHOST") &&
           qEnvironmentVariableIsSet("ZK_TEST_PGPORT");
}

TestDatabase::TestDatabase(Content content) {
    static std::atomic<int> counter{0};
    // The process id and a counter shared by all threads keep names apart, both across parallel
    // test processes and within one, for example zk_t_4321_1 and then zk_t_4321_2.
    name_ = QStringLiteral("zk_t_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    if (content == Content::Nothing) {
        // The name goes into the statement as a quoted identifier because CREATE DATABASE takes no
        // parameters.
        adminOn(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE \"%1\"").arg(name_),
                {});
        return;
    }
    adminOn(QStringLiteral("postgres"),
            QStringLiteral("CREATE DATABASE \"%1\" TEMPLATE zk_template").arg(name_), {});
    // A copy does not take over the template's database privileges; lock it down as the
    // install script does.
    adminOn(QStringLiteral("postgres"),
            QStringLiteral("REVOKE ALL ON DATABASE \"%1\" FROM PUBLIC").arg(name_), {});
    adminOn(
        QStringLiteral("postgres"),
        QStringLiteral("GRANT CONNECT ON DATABASE \"%1\" TO zk_staff, zk_technical, zk_management")
            .arg(name_),
        {});
}

TestDatabase::~TestDatabase() {
    try {
        // FORCE ends connections still open to the database, such as a desk still logged on, so
        // the drop does not fail on them; any error is logged rather than thrown out of the
        // destructor.
        adminOn(QStringLiteral("postgres"),
                QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name_), {});
    } catch (const std::exception& error) {
        qWarning("%s", error.what());
    }
}

QString TestDatabase::server() const {
    // Test logins reach the database over TCP on localhost with a password, unlike the superuser
    // connection, which uses ZK_TEST_PGHOST.
    return QStringLiteral("127.0.0.1:") + qEnvironmentVariable("ZK_TEST_PGPORT");
}

ConnectParams TestDatabase::login(const QString& user) const {
    ConnectParams params;
    params.server = server();
    params.user = user;
    params.password = qEnvironmentVariable("ZK_TEST_PASSWORD");
    params.database = name_;
    return params;
}

QString TestDatabase::admin(const QString& sql, const QStringList& params) const {
    return adminOn(name_, sql, params);
}

void TestDatabase::allowAnyMoment() const {
    store(QStringLiteral("MomentToleranceMinutes"), QStringLiteral("999999999"));
}

void TestDatabase::store(const QString& key, const QString& value) const {
    // An existing key is overwritten, so the latest store of a key wins.
    admin(QStringLiteral("INSERT INTO registry (key, value) VALUES ($1, $2) "
                         "ON CONFLICT (key) DO UPDATE SET value = excluded.value"),
          {key, value});
}

void TestDatabase::adminScript(const QByteArray& sql) const {
    DbConnection connection;
    openAsSuperuser(connection, name_);
    // Runs the whole script text in one go, with no parameters and no result, which suits SQL of
    // several statements.
    connection.execute(sql);
}

}  // namespace zk::test
