/*
 * Builds the text of a ConnectionFailed from a list of attempt errors, one block per attempt. A
 * ConnectFailure without attempts is turned into a single-entry list first.
 */
#include "zkinstall/ConnectionFailed.h"

namespace zk::install {
namespace {

// libpq has no native error numbers.
QString connectionFailureText(const QList<ConnectAttemptError>& errors) {
    QString text = QStringLiteral("Ошибка при подключении:");
    for (const ConnectAttemptError& error : errors) {
        // Native error is always written as 0, since libpq gives none.
        text += QStringLiteral("\nDescription: ") + error.description +
                QStringLiteral("\nNative error: 0") + QStringLiteral("\nSQL State: ") +
                error.sqlState;
    }
    return text;
}

QList<ConnectAttemptError> errorsOf(const ConnectFailure& failure) {
    if (failure.attempts.isEmpty()) {
        // The SQL state is kept only when the server was reached; otherwise the entry has an empty
        // one.
        return {{failure.description, failure.serverReached ? failure.sqlState : QString()}};
    }
    return failure.attempts;
}

}  // namespace

ConnectionFailed::ConnectionFailed(const QList<ConnectAttemptError>& errors)
    : InstallError(connectionFailureText(errors)) {}

ConnectionFailed::ConnectionFailed(const ConnectFailure& failure)
    : ConnectionFailed(errorsOf(failure)) {}

}  // namespace zk::install
