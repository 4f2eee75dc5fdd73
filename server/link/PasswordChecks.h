#pragma once

#include "accounts/zkaccounts.h"

#include <QObject>
#include <QThreadPool>

namespace zk {

// Runs customers' password checks one at a time on a thread of their own, so that the window's
// thread never waits for Argon2id and no more than one 64 MiB hash is ever being computed.
class PasswordChecks : public QObject {
    Q_OBJECT
public:
    explicit PasswordChecks(QObject* parent = nullptr);
    ~PasswordChecks() override;

    void start(int computerId, const QVector<LogonCandidate>& candidates, const QString& password);

Q_SIGNALS:
    // On the thread that owns this object; `accountNumber` is -1 when no candidate matched.
    void finished(int computerId, int accountNumber);

private:
    QThreadPool pool_;
};

}  // namespace zk
