/*
 * Holds one DbConnection for the window's thread and passes its parameters to the worker and the
 * change listener. connectTo, closeConnection and releaseConnection each drop the worker's
 * connection and stop the listener first. run() counts calls and reports a lost connection through
 * connectionLost at most once per connection, then rethrows. The key/value store is read through
 * RegistrySelect, or from storeCopy_ while a StoreCopy lives. It is written through RegistryInsert
 * with the value the desk last saw, so the database can refuse with ChangedMeanwhile.
 */
#include "gateway/Gateway.h"

namespace zk {
namespace {

// An empty result means the key is not stored; only the value column of the first row is read.
std::optional<QString> storedInDatabase(Gateway& gateway, const QString& key) {
    const ResultSet rows = gateway.OpenQuery(
        ProcCall(QStringLiteral("RegistrySelect")).plainText(QStringLiteral("key"), key));
    if (rows.isEmpty()) {
        return std::nullopt;
    }
    return rows.text(0, QStringLiteral("value"));
}

}  // namespace

QString clubDatabaseName() {
    const QString name = qEnvironmentVariable("ZK_DATABASE");
    return name.isEmpty() ? QStringLiteral("Zelkar") : name;
}

Gateway::Gateway(ServerClock& clock, QObject* parent) : QObject(parent), clock_(clock) {}

Gateway::~Gateway() = default;

std::optional<ConnectFailure> Gateway::connectTo(const ConnectParams& params) {
    // Both users of the old connection stop before the assignment below destroys that connection.
    worker_.dropConnection();
    changes_.stop();
    connection_ = std::make_unique<DbConnection>();
    // Reset so that the new connection can report its own loss once.
    lossReported_ = false;
    ConnectionSettings settings;
    try {
        settings.server = parseServerAddress(params.server, defaultServerPort());
    } catch (const BadServerAddress& error) {
        // A server text that cannot be parsed fails here, before any connection attempt.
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
        // The worker receives parameters only after a successful open, because they are read from
        // the opened connection.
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
    // connection_ is null after releaseConnection() or before the first connectTo().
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

void Gateway::noticeLoss() {
    // lossReported_ is shared with run(), so either path raises the signal once per connection at
    // most.
    if (connection_ && !lossReported_ && !connection_->stillOpen()) {
        lossReported_ = true;
        Q_EMIT connectionLost(QStringLiteral("the server ended the connection"));
    }
}

ResultSet Gateway::run(const ProcCall& call, std::optional<int> statementTimeoutMs) {
    // Counted before the call, so calls that throw are counted too.
    ++callsMade_;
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
        // Rethrown so that the caller still sees the error after the signal.
        throw;
    }
}

bool Gateway::ExecProc(const ProcCall& call) {
    if (!IsConnected()) {
        return false;
    }
    // A database error propagates out of run() rather than turning into false.
    run(call);
    return true;
}

void Gateway::ExecText(const QString& sql) {
    if (!IsConnected()) {
        return;
    }
    // This goes straight to the connection: it is not counted in callsMade_, and a loss here
    // raises no connectionLost.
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
    // While a copy exists, a key missing from it answers nullopt without asking the database.
    if (storeCopy_) {
        const auto found = storeCopy_->constFind(key);
        return found == storeCopy_->cend() ? std::nullopt : std::optional<QString>(*found);
    }
    return storedInDatabase(*this, key);
}

QString Gateway::ReadStoreValue(const QString& key, const QString& defaultValue) {
    if (!IsConnected()) {
        return defaultValue;
    }
    if (std::optional<QString> stored = StoredValue(key)) {
        return *stored;
    }
    try {
        // The default is written over itself as the shown value, so the database refuses if
        // another desk stored the key in the meantime.
        WriteStoreValue(key, defaultValue, defaultValue);
    } catch (const DbError& error) {
        // Another desk stored the key meanwhile, with another value: the copy, taken before,
        // does not have it.
        if (error.kind() != DbError::Kind::ChangedMeanwhile) {
            throw;
        }
        // Read from the database directly, because the copy was taken before the other desk's
        // write.
        const std::optional<QString> stored = storedInDatabase(*this, key);
        if (storeCopy_ && stored) {
            storeCopy_->insert(key, *stored);
        }
        return stored.value_or(defaultValue);
    }
    return defaultValue;
}

void Gateway::WriteStoreValue(const QString& key, const QString& value, const QString& shown) {
    ExecProc(ProcCall(QStringLiteral("RegistryInsert"))
                 .text(QStringLiteral("key"), key)
                 .text(QStringLiteral("value"), value)
                 .text(QStringLiteral("shown"), shown));
    // Reached only when ExecProc did not throw, so a refused write leaves the copy unchanged.
    if (storeCopy_) {
        storeCopy_->insert(key, value);
    }
}

void Gateway::WriteStoreValue(const QString& key, const QString& value) {
    // The shown value is what the key holds now (from the copy, when one exists), or `value`
    // itself when the key is not stored yet.
    WriteStoreValue(key, value, StoredValue(key).value_or(value));
}

Gateway::StoreCopy::StoreCopy(Gateway& gateway) : gateway_(gateway) {
    // A nested StoreCopy finds the copy already there and leaves taken_ false, so only the
    // outermost one drops the copy.
    if (gateway_.storeCopy_ || !gateway_.IsConnected()) {
        return;
    }
    const ResultSet rows = gateway_.OpenQuery(ProcCall(QStringLiteral("RegistrySelectAll")));
    QHash<QString, QString> copy;
    copy.reserve(rows.rowCount());
    for (int r = 0; r < rows.rowCount(); ++r) {
        copy.insert(rows.text(r, QStringLiteral("key")), rows.text(r, QStringLiteral("value")));
    }
    gateway_.storeCopy_ = std::move(copy);
    taken_ = true;
}

Gateway::StoreCopy::~StoreCopy() {
    if (taken_) {
        // The copy is dropped here, so later reads go to the database again.
        gateway_.storeCopy_.reset();
    }
}

}  // namespace zk
