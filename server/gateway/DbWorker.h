#pragma once

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "gateway/ProcCall.h"
#include "gateway/ResultSet.h"

#include <QHash>
#include <QObject>
#include <functional>
#include <memory>

class QThread;

namespace zk {

class DbWorkerSide;

// What one posted call came to: its rows, or the error that ended it.
struct DbAnswer {
    quint64 ticket = 0;
    ResultSet rows;
    std::shared_ptr<const DbError> failure;
};

// Runs procedure calls on a thread and a connection of their own, one after another in the order
// they were posted, so that work the network brings (a computer's hardware report) never holds
// up the window's thread. Each call's rows or error come back by a queued signal and are handed
// to its callback on the thread that posted it.
class DbWorker : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const ResultSet&)>;
    using Failed = std::function<void(const DbError&)>;

    explicit DbWorker(QObject* parent = nullptr);
    // Cancels the call that runs and waits for the thread.
    ~DbWorker() override;

    // Calls posted from now on run on a connection opened with these (the logon's own, so the
    // database checks the same rights). The connection opens at the first call and again after
    // it was lost.
    void useConnection(const DbParameters& parameters);
    // Log-off: calls not yet run are dropped and no answer of an earlier call is handed on.
    void dropConnection();
    // Without a connection to use the call fails at once with NotConnected.
    void post(const ProcCall& call, Done done, Failed failed);
    // Posted calls whose answer has not been handed on yet.
    int waiting() const { return int(callbacks_.size()); }

private:
    void take(const DbAnswer& answer);

    struct Callbacks {
        Done done;
        Failed failed;
    };
    QThread* thread_;
    DbWorkerSide* side_;
    std::shared_ptr<const DbParameters> parameters_;
    quint64 nextTicket_ = 1;
    QHash<quint64, Callbacks> callbacks_;
};

}  // namespace zk

Q_DECLARE_METATYPE(zk::DbAnswer)
