#pragma once

#include "ProcCall.h"
#include "ResultSet.h"

#include <QString>
#include <memory>

struct pg_conn;

namespace zk {

// Where and as whom to connect. The server field is "host" or "host:port".
struct ConnectParams {
    QString server;
    QString user;
    QString password;
    QString database;  // empty: the club database
    int connectTimeoutSeconds = 5;
    int statementTimeoutMs = 5000;
};

// Why a connection did not open: either the server was never reached, or it refused.
struct ConnectFailure {
    bool serverReached = false;
    QString sqlState;
    QString description;
};

QString clubDatabaseName();  // "Zelkar", or the name set in ZK_DATABASE
// Splits "host" or "host:port" (at the last colon); the port defaults to PGPORT, else 5432.
std::pair<QString, QString> splitServer(const QString& server);
ConnectFailure classifyConnectError(const QString& libpqMessage);

// One libpq connection. Every call runs as a prepared call with bound values.
class DbConnection {
public:
    DbConnection();
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    // Opens the connection; on failure returns what went wrong.
    std::optional<ConnectFailure> open(const ConnectParams& params);
    bool isConnected() const;
    void close();

    // Throws DbError on any failure.
    ResultSet call(const ProcCall& call);
    void execText(const QString& sql);

private:
    pg_conn* conn_ = nullptr;
};

}  // namespace zk
