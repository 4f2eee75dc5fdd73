#include "link/PasswordChecks.h"

namespace zk {

PasswordChecks::PasswordChecks(QObject* parent) : QObject(parent) {
    pool_.setMaxThreadCount(1);
}

PasswordChecks::~PasswordChecks() {
    pool_.waitForDone();
}

void PasswordChecks::start(int computerId, const QVector<LogonCandidate>& candidates,
                           const QString& password) {
    pool_.start([this, computerId, candidates, password] {
        const int number = firstMatchingAccount(candidates, password);
        QMetaObject::invokeMethod(
            this, [this, computerId, number] { Q_EMIT finished(computerId, number); },
            Qt::QueuedConnection);
    });
}

}  // namespace zk
