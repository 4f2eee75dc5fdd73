/*
 * DbWorker stays on the posting thread while DbWorkerSide is moved to its own QThread and owns the
 * connection. post() files the callbacks under a ticket and queues run() on the side's thread.
 * run() opens the connection or reuses it, queries, and emits answered(); take() on the posting
 * thread matches the ticket and calls done or failed. useConnection() and dropConnection() clear
 * the ticket table, so answers to older tickets are dropped. cancel() is called across threads and
 * is guarded by a mutex; close() is always queued to the side's thread.
 */
#include "gateway/DbWorker.h"

#include "gateway/DbWorkerSide.h"

#include <QThread>

namespace zk {

DbWorker::DbWorker(QObject* parent)
    : QObject(parent), thread_(new QThread(this)), side_(new DbWorkerSide) {
    // A queued connection has to copy DbAnswer, and that requires the type to be registered.
    qRegisterMetaType<DbAnswer>();
    thread_->setObjectName(QStringLiteral("DbWorker"));
    side_->moveToThread(thread_);
    // side_ has no parent, so it is deleted through this once the thread's event loop ends.
    connect(thread_, &QThread::finished, side_, &QObject::deleteLater);
    connect(side_, &DbWorkerSide::answered, this, &DbWorker::take, Qt::QueuedConnection);
    thread_->start();
}

DbWorker::~DbWorker() {
    // Interrupts a running statement so that wait() below is not held up until that statement
    // finishes.
    side_->cancel();
    QMetaObject::invokeMethod(
        side_, [side = side_] { side->close(); }, Qt::QueuedConnection);
    thread_->quit();
    thread_->wait();
}

void DbWorker::useConnection(const DbParameters& parameters) {
    // Tickets already handed out are forgotten, so take() ignores their answers.
    callbacks_.clear();
    // A new shared object each time: run() compares pointers, so even equal parameters make the
    // side reopen its connection.
    parameters_ = std::make_shared<const DbParameters>(parameters);
}

void DbWorker::dropConnection() {
    callbacks_.clear();
    parameters_.reset();
    side_->cancel();
    QMetaObject::invokeMethod(
        side_, [side = side_] { side->close(); }, Qt::QueuedConnection);
}

void DbWorker::post(const ProcCall& call, Done done, Failed failed) {
    if (!parameters_) {
        // The failure callback runs synchronously, before post() returns.
        failed(DbError(DbError::Kind::NotConnected, QString(), QStringLiteral("not connected")));
        return;
    }
    const quint64 ticket = nextTicket_++;
    callbacks_.insert(ticket, {std::move(done), std::move(failed)});
    QMetaObject::invokeMethod(
        side_,
        [side = side_, ticket, parameters = parameters_, call] {
            side->run(ticket, parameters, call);
        },
        Qt::QueuedConnection);
}

void DbWorker::take(const DbAnswer& answer) {
    // Dropped at a log-off or a new logon: the answer belongs to a connection no longer in use.
    const auto found = callbacks_.find(answer.ticket);
    if (found == callbacks_.end()) {
        return;
    }
    // The entry is copied and erased before the callback runs, so a callback that posts again or
    // drops the connection cannot disturb it.
    const Callbacks callbacks = found.value();
    callbacks_.erase(found);
    if (answer.failure) {
        callbacks.failed(*answer.failure);
    } else {
        callbacks.done(answer.rows);
    }
}

void DbWorkerSide::run(quint64 ticket, const std::shared_ptr<const DbParameters>& parameters,
                       const ProcCall& call) {
    DbAnswer answer;
    answer.ticket = ticket;
    try {
        if (!connection_.isConnected() || openedWith_ != parameters) {
            // Cleared before opening, so an open that throws leaves no match and the next run
            // tries again.
            openedWith_.reset();
            connection_.openWith(*parameters);
            openedWith_ = parameters;
            const QMutexLocker locked(&cancellerLock_);
            // Replaced under the lock because cancel() reads canceller_ from the posting thread.
            canceller_ = connection_.canceller();
        }
        answer.rows = connection_.query(call.statement(), call.boundValues());
    } catch (const DbError& error) {
        if (error.kind() == DbError::Kind::ConnectionLost) {
            // close() also clears openedWith_, so the next run opens a new connection.
            close();
        }
        answer.failure = std::make_shared<const DbError>(error);
    }
    Q_EMIT answered(answer);
}

void DbWorkerSide::close() {
    {
        const QMutexLocker locked(&cancellerLock_);
        canceller_.reset();
    }
    connection_.close();
    openedWith_.reset();
}

void DbWorkerSide::cancel() {
    const QMutexLocker locked(&cancellerLock_);
    if (canceller_) {
        canceller_->cancel();
    }
}

}  // namespace zk
