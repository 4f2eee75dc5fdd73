#pragma once

#include "gateway/DbWorker.h"

#include <QMutex>
#include <QObject>

namespace zk {

// The part of a DbWorker that lives on its thread: the connection and the calls it runs.
class DbWorkerSide : public QObject {
    Q_OBJECT
public:
    // On the worker's thread: opens the connection when it is not open with `parameters`, runs
    // the call and signals its answer. A lost connection is closed, to be opened at the next call.
    void run(quint64 ticket, const std::shared_ptr<const DbParameters>& parameters,
             const ProcCall& call);
    void close();
    // From any thread: stops the statement that runs, if any.
    void cancel();

Q_SIGNALS:
    void answered(const zk::DbAnswer& answer);

private:
    DbConnection connection_;
    std::shared_ptr<const DbParameters> openedWith_;
    QMutex cancellerLock_;
    std::unique_ptr<DbCanceller> canceller_;
};

}  // namespace zk
