#pragma once

#include "db/ConnectFailure.h"
#include "db/DbRows.h"
#include "db/ServerAddress.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

struct pg_conn;
struct pg_result;
struct pg_cancel;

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

// A column of a streamed result: its name as the database returns it and its type's oid.
struct DbColumn {
    QString name;
    unsigned int typeOid = 0;
};

// One row of a streamed result as libpq holds it; valid only while the sink has it.
class DbRowView {
public:
    explicit DbRowView(const pg_result* result) : result_(result) {}
    bool isNull(int column) const;
    QByteArrayView value(int column) const;  // the database's text, UTF-8

private:
    const pg_result* result_;
};

// What takes a streamed result: its columns once, then each row in order.
class DbRowSink {
public:
    virtual ~DbRowSink() = default;
    virtual void columns(const QVector<DbColumn>& columns) = 0;
    virtual void row(const DbRowView& row) = 0;
};

// Stops the statement a connection is running; safe to call from any thread, and harmless when
// nothing runs.
class DbCanceller {
public:
    explicit DbCanceller(pg_cancel* cancel);
    ~DbCanceller();
    DbCanceller(const DbCanceller&) = delete;
    DbCanceller& operator=(const DbCanceller&) = delete;
    void cancel() const;

private:
    pg_cancel* cancel_;
};

// Everything a connection was opened with (the password included), for opening another one.
using DbParameters = QVector<std::pair<QByteArray, QByteArray>>;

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
    // Whether the connection still stands after reading, without waiting, what the server sent
    // unasked: a server that ends the connection says so, or its socket closes.
    bool stillOpen();
    void close();

    // Runs one statement with its values bound to $1, $2, ...: no value ever becomes SQL text.
    // Returns its rows (none for a command). Throws DbError.
    DbRows query(const QString& statement, const QVector<QByteArray>& values = {});
    // The same under its own statement time-out instead of the connection's (in a transaction of
    // its own, so the connection's limit is back for the next statement whatever happens).
    DbRows queryWithin(int statementTimeoutMs, const QString& statement,
                       const QVector<QByteArray>& values = {});
    // The same, handing the rows to the sink one at a time as they arrive, so that memory stays
    // flat however many rows there are. What the sink throws ends the statement and goes on.
    void streamWithin(int statementTimeoutMs, const QString& statement,
                      const QVector<QByteArray>& values, DbRowSink& sink);
    // Runs a command text that may hold several statements and takes no values. Throws DbError.
    void execute(const QByteArray& commandText);

    // What this connection was opened with; another connection may open with it from any
    // thread (openWith), for work that must not wait for or hold up this one.
    DbParameters parameters() const;
    // Opens with such parameters, waiting at most their connect time-out. Throws DbError.
    void openWith(const DbParameters& parameters);
    std::unique_ptr<DbCanceller> canceller() const;

    QByteArray quotedIdentifier(const QString& name) const;

    // The connection's socket, to wait on until the server sends something.
    int socket() const;
    // Reads what the server sent and returns the payloads of the notifications that came on the
    // channels this connection listens to, in their order. Throws DbError (ConnectionLost once
    // the connection broke).
    QVector<QByteArray> takeNotifications();

    // Where the server's notices go; without a handler they are written to stderr.
    void setNoticeHandler(NoticeHandler handler);

private:
    template <class Work>
    auto within(int statementTimeoutMs, Work work);
    void stream(const QString& statement, const QVector<QByteArray>& values, DbRowSink& sink);
    pg_conn* requireConnection() const;
    static void receiveNotice(void* self, const char* message);

    struct Finisher {
        void operator()(pg_conn* connection) const;
    };
    std::unique_ptr<pg_conn, Finisher> conn_;
    NoticeHandler noticeHandler_;
};

}  // namespace zk
