#include "gateway/Gateway.h"

namespace zk {

QString clubDatabaseName() {
    const QString name = qEnvironmentVariable("ZK_DATABASE");
    return name.isEmpty() ? QStringLiteral("Zelkar") : name;
}

Gateway::Gateway(ServerClock& clock, QObject* parent) : QObject(parent), clock_(clock) {}

Gateway::~Gateway() = default;

std::optional<ConnectFailure> Gateway::connectTo(const ConnectParams& params) {
    worker_.dropConnection();
    changes_.stop();
    connection_ = std::make_unique<DbConnection>();
    lossReported_ = false;
    ConnectionSettings settings;
    try {
        settings.server = parseServerAddress(params.server, defaultServerPort());
    } catch (const BadServerAddress& error) {
        return ConnectFailure(DbError::Kind::BadAddress, false, QString(), error.message());
    }
    settings.database = params.database.isEmpty() ? clubDatabaseName() : params.database;
    settings.user = params.user;
    settings.password = params.password;
    settings.applicationName = QStringLiteral("ZKServer");
    settings.connectTimeoutSeconds = params.connectTimeoutSeconds;
    settings.statementTimeoutMs = params.statementTimeoutMs;
    std::optional<ConnectFailure> failure = connection_->open(settings);
    if (!failure) {
        worker_.useConnection(connection_->parameters());
    }
    return failure;
}

void Gateway::listenForChanges() {
    if (IsConnected()) {
        changes_.listen(connection_->parameters());
    }
}

void Gateway::closeConnection() {
    worker_.dropConnection();
    changes_.stop();
    if (connection_) {
        connection_->close();
    }
}

void Gateway::releaseConnection() {
    worker_.dropConnection();
    changes_.stop();
    connection_.reset();
}

bool Gateway::IsConnected() const {
    return connection_ && connection_->isConnected();
}

ResultSet Gateway::run(const ProcCall& call, std::optional<int> statementTimeoutMs) {
    try {
        if (statementTimeoutMs) {
            return connection_->queryWithin(*statementTimeoutMs, call.statement(),
                                            call.boundValues());
        }
        return connection_->query(call.statement(), call.boundValues());
    } catch (const DbError& error) {
        if (error.kind() == DbError::Kind::ConnectionLost && !lossReported_) {
            lossReported_ = true;
            Q_EMIT connectionLost(error.message());
        }
        throw;
    }
}

bool Gateway::ExecProc(const ProcCall& call) {
    if (!IsConnected()) {
        return false;
    }
    run(call);
    return true;
}

void Gateway::ExecText(const QString& sql) {
    if (!IsConnected()) {
        return;
    }
    connection_->execute(sql.toUtf8());
}

ResultSet Gateway::OpenQuery(const ProcCall& call) {
    if (!IsConnected()) {
        return {};
    }
    return run(call);
}

ResultSet Gateway::OpenReport(const ProcCall& call, int statementTimeoutMs) {
    if (!IsConnected()) {
        return {};
    }
    return run(call, statementTimeoutMs);
}

DbParameters Gateway::ReportConnectionParameters() const {
    if (!connection_) {
        throw DbError(DbError::Kind::NotConnected, QString(), QStringLiteral("not connected"));
    }
    return connection_->parameters();
}

std::optional<QString> Gateway::StoredValue(const QString& key) {
    if (!IsConnected()) {
        return std::nullopt;
    }
    const ResultSet rows =
        OpenQuery(ProcCall(QStringLiteral("RegistrySelect")).plainText(QStringLiteral("key"), key));
    if (rows.isEmpty()) {
        return std::nullopt;
    }
    return rows.text(0, QStringLiteral("value"));
}

QString Gateway::ReadStoreValue(const QString& key, const QString& defaultValue) {
    if (!IsConnected()) {
        return defaultValue;
    }
    if (std::optional<QString> stored = StoredValue(key)) {
        return *stored;
    }
    WriteStoreValue(key, defaultValue);
    return defaultValue;
}

void Gateway::WriteStoreValue(const QString& key, const QString& value) {
    ExecProc(ProcCall(QStringLiteral("RegistryInsert"))
                 .text(QStringLiteral("key"), key)
                 .text(QStringLiteral("value"), value));
}

}  // namespace zk
