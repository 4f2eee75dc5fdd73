#include "TestDatabase.h"

#include <libpq-fe.h>

#include <QCoreApplication>
#include <QtTest>
#include <atomic>
#include <stdexcept>

namespace zk::test {
namespace {

QString adminOn(const QString& database, const QString& sql, const QStringList& params) {
    const QByteArray host = qgetenv("ZK_TEST_PGHOST");
    const QByteArray port = qgetenv("ZK_TEST_PGPORT");
    const QByteArray db = database.toUtf8();
    const char* keywords[] = {"host", "port", "dbname", "user", nullptr};
    const char* values[] = {host.constData(), port.constData(), db.constData(), "postgres",
                            nullptr};
    PGconn* conn = PQconnectdbParams(keywords, values, 0);
    if (PQstatus(conn) != CONNECTION_OK) {
        const std::string message = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error("admin connection: " + message);
    }
    QVector<QByteArray> bytes;
    std::vector<const char*> ptrs;
    for (const QString& p : params) {
        bytes.append(p.toUtf8());
    }
    for (const QByteArray& b : bytes) {
        ptrs.push_back(b.constData());
    }
    PGresult* result = PQexecParams(conn, sql.toUtf8().constData(), int(ptrs.size()), nullptr,
                                    ptrs.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    QString value;
    if (status == PGRES_TUPLES_OK && PQntuples(result) > 0 && PQnfields(result) > 0) {
        value = QString::fromUtf8(PQgetvalue(result, 0, 0));
    }
    const std::string error = PQresultErrorMessage(result);
    PQclear(result);
    PQfinish(conn);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        throw std::runtime_error("admin SQL failed: " + error);
    }
    return value;
}

}  // namespace

bool TestDatabase::available() {
    return qEnvironmentVariableIsSet("ZK_TEST_PGHOST") &&
           qEnvironmentVariableIsSet("ZK_TEST_PGPORT");
}

TestDatabase::TestDatabase() {
    static std::atomic<int> counter{0};
    name_ = QStringLiteral("zk_t_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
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
        adminOn(QStringLiteral("postgres"),
                QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(name_), {});
    } catch (const std::exception& error) {
        qWarning("%s", error.what());
    }
}

QString TestDatabase::server() const {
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

}  // namespace zk::test
