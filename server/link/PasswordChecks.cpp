/*
 * Runs a logon check in three steps: a database call for the salts, key derivation on the single
 * pool thread, then a database call comparing the keys, which emits finished; either database call
 * failing emits failed.
 */
#include "link/PasswordChecks.h"

#include <QPointer>

namespace zk {

PasswordChecks::PasswordChecks(DbWorker& worker, QObject* parent)
    : QObject(parent), worker_(worker) {
    // One thread, so hashes run one after another.
    pool_.setMaxThreadCount(1);
}

PasswordChecks::~PasswordChecks() {
    // Queued hashes capture this, so they must be done before the members go.
    pool_.waitForDone();
}

void PasswordChecks::start(int computerId, const LogonAttempt& attempt) {
    const QPointer<PasswordChecks> self(this);
    worker_.post(
        logonSaltCall(attempt),
        [self, computerId, attempt](const ResultSet& salts) {
            // Skipped when the object was destroyed before the salts came.
            if (self) {
                self->makeKeys(computerId, attempt, salts);
            }
        },
        failure(computerId));
}

void PasswordChecks::makeKeys(int computerId, const LogonAttempt& attempt, const ResultSet& salts) {
    pool_.start([this, computerId, attempt, salts] {
        const QStringList keys = logonKeys(salts, attempt.password);
        // Goes back to this object's thread to post the comparison.
        QMetaObject::invokeMethod(
            this, [this, computerId, attempt, keys] { compare(computerId, attempt, keys); },
            Qt::QueuedConnection);
    });
}

void PasswordChecks::compare(int computerId, const LogonAttempt& attempt, const QStringList& keys) {
    const QPointer<PasswordChecks> self(this);
    worker_.post(
        logonCheckCall(attempt, keys),
        [self, computerId](const ResultSet& answer) {
            if (self) {
                Q_EMIT self->finished(computerId, loggedOnAccount(answer));
            }
        },
        failure(computerId));
}

DbWorker::Failed PasswordChecks::failure(int computerId) {
    // An answer may come after this object is gone: the worker outlives it.
    return [self = QPointer<PasswordChecks>(this), computerId](const DbError& error) {
        if (self) {
            Q_EMIT self->failed(computerId, error);
        }
    };
}

}  // namespace zk
