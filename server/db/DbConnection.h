#pragma once

#include "ConnectFailure.h"
#include "DbRows.h"
#include "ServerAddress.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

struct pg_conn;

namespace zk {

// Where and as whom to connect. Every session reads and writes dates as ISO, year first.
struct ConnectionSettings {
    ServerAddress server;
    QString database;
    QString user;
    QString password;  // empty: none given; libpq may still find one in PGPASSWORD or ~/.pgpass
    QString applicationName;
    int connectTimeoutSeconds = 5;
    int statementTimeoutMs = 0;  // 0: statements may run as long as they need
};

// One libpq connection. Nothing here prints the password or passes it anywhere but to libpq.
class DbConnection {
public:
    using NoticeHandler = std::function<void(const QString&)>;

    DbConnection();
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    // Opens the connection, closing an open one first, and waits at most the connect time-out
    // for each address the host has. On failure returns what went wrong.
    std::optional<ConnectFailure> open(const ConnectionSettings& settings);
    bool isConnected() const;
    void close();

    // Runs one statement with its values bound to $1, $2, ...: no value ever becomes SQL text.
    // Returns its rows (none for a command). Throws DbError.
    DbRows query(const QString& statement, const QVector<QByteArray>& values = {});
    // The same under its own statement time-out instead of the connection's (in a transaction of
    // its own, so the connection's limit is back for the next statement whatever happens).
    DbRows queryWithin(int statementTimeoutMs, const QString& statement,
                       const QVector<QByteArray>& values = {});
    // Runs a command text that may hold several statements and takes no values. Throws DbError.
    void execute(const QByteArray& commandText);

    QByteArray quotedIdentifier(const QString& name) const;

    // Where the server's notices go; without a handler they are written to stderr.
    void setNoticeHandler(NoticeHandler handler);

private:
    static void receiveNotice(void* self, const char* message);

    struct Finisher {
        void operator()(pg_conn* connection) const;
    };
    std::unique_ptr<pg_conn, Finisher> conn_;
    NoticeHandler noticeHandler_;
};

}  // namespace zk
