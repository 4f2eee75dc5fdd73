#pragma once

#include "datetime/clock.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "gateway/ChangeListener.h"
#include "gateway/DbWorker.h"
#include "gateway/ProcCall.h"
#include "gateway/ResultSet.h"

#include <QHash>
#include <QObject>
#include <memory>
#include <optional>

namespace zk {

// Where and as whom to log on. The server field is as the operator types it: "host",
// "host:port", "[v6-address]:port", ...
struct ConnectParams {
    QString server;
    QString user;
    QString password;
    QString database;  // empty: the club database
    int connectTimeoutSeconds = 5;
    int statementTimeoutMs = 5000;
};

QString clubDatabaseName();  // "Zelkar", or the name set in ZK_DATABASE

// The one road to the club database: stored-procedure calls over the logon's connection, the
// key/value store and the server clock.
class Gateway : public QObject {
    Q_OBJECT
public:
    explicit Gateway(ServerClock& clock, QObject* parent = nullptr);
    ~Gateway() override;

    // Replaces the connection with a new one; the old one is closed first.
    std::optional<ConnectFailure> connectTo(const ConnectParams& params);
    void closeConnection();    // closed, but the connection object stays
    void releaseConnection();  // no connection object at all
    bool hasConnection() const { return connection_ != nullptr; }
    bool IsConnected() const;

    // Runs a procedure whose result is not read. False without a connection; a database error
    // is thrown as DbError.
    bool ExecProc(const ProcCall& call);
    void ExecText(const QString& sql);
    // Runs a procedure and returns its rows; empty without a connection.
    ResultSet OpenQuery(const ProcCall& call);
    // The same for a report, which may read for longer than the desk's calls: under its own
    // statement time-out.
    ResultSet OpenReport(const ProcCall& call, int statementTimeoutMs);
    // What a connection of a report's own opens with, so that a long report runs beside the
    // desk's calls. Throws DbError without a connection.
    DbParameters ReportConnectionParameters() const;

    // The stored value of `key`; nothing when it is not stored or there is no connection.
    std::optional<QString> StoredValue(const QString& key);
    // The stored value of `key`; a key that is not stored yet is stored with `defaultValue`.
    QString ReadStoreValue(const QString& key, const QString& defaultValue);
    // Stores `value` over `shown`, the value the desk read of the key (its default when it was
    // not stored): when the key holds another by now, the database refuses with
    // DbError::Kind::ChangedMeanwhile and nothing is written.
    void WriteStoreValue(const QString& key, const QString& value, const QString& shown);
    // Stores `value` over what the key holds now: for the desk's own keys, which no page shows.
    void WriteStoreValue(const QString& key, const QString& value);

    // While one lives, the store is read from a copy of the whole store taken when the first one
    // began: a pass that reads many keys (the options at logon or after a change) costs one call
    // instead of one a key, which a distant database makes slow. What this desk writes meanwhile
    // goes into the copy too.
    class StoreCopy {
    public:
        explicit StoreCopy(Gateway& gateway);
        ~StoreCopy();
        StoreCopy(const StoreCopy&) = delete;
        StoreCopy& operator=(const StoreCopy&) = delete;

    private:
        Gateway& gateway_;
        bool taken_ = false;
    };

    // Calls that must not run on the window's thread, on a connection of the same logon.
    DbWorker& worker() { return worker_; }
    // What the database announces of its changes, once the logon listens (listenForChanges).
    ChangeListener& changes() { return changes_; }
    // Starts following the database's changes on a connection of this logon's own.
    void listenForChanges();

    // Raises connectionLost when the server has ended the connection, without a call: the
    // tick's work runs on the worker, and the desk must still notice that the database is gone.
    void noticeLoss();
    // Calls made on this connection (the window's thread's) since the program started.
    quint64 callsMade() const { return callsMade_; }

    ServerClock& clock() { return clock_; }
    TDateTime ServerNow() const { return clock_.ServerNow(); }

Q_SIGNALS:
    // The connection broke under a call. Raised once per connection; the call also throws.
    void connectionLost(const QString& message);

private:
    // Under the connection's statement time-out, or the one given.
    ResultSet run(const ProcCall& call, std::optional<int> statementTimeoutMs = std::nullopt);

    ServerClock& clock_;
    std::unique_ptr<DbConnection> connection_;
    bool lossReported_ = false;
    quint64 callsMade_ = 0;
    std::optional<QHash<QString, QString>> storeCopy_;
    DbWorker worker_;
    ChangeListener changes_;
};

}  // namespace zk
