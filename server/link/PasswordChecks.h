#pragma once

#include "accounts/CustomerLogon.h"
#include "db/DbError.h"
#include "gateway/DbWorker.h"

#include <QObject>
#include <QThreadPool>

namespace zk {

// Checks customers' logons without the window's thread ever waiting: the database calls go
// through the database worker, and the Argon2id keys are made one logon at a time on a thread
// of their own, so that no more than one 64 MiB hash is ever being computed.
class PasswordChecks : public QObject {
    Q_OBJECT
public:
    explicit PasswordChecks(DbWorker& worker, QObject* parent = nullptr);
    ~PasswordChecks() override;

    void start(int computerId, const LogonAttempt& attempt);

Q_SIGNALS:
    // On the thread that owns this object; `accountNumber` is -1 when the database refused.
    void finished(int computerId, int accountNumber);
    // The database gave no verdict: too many failed tries of the name, or a failure.
    void failed(int computerId, const zk::DbError& error);

private:
    void makeKeys(int computerId, const LogonAttempt& attempt, const ResultSet& salts);
    void compare(int computerId, const LogonAttempt& attempt, const QStringList& keys);
    DbWorker::Failed failure(int computerId);

    DbWorker& worker_;
    QThreadPool pool_;
};

}  // namespace zk
