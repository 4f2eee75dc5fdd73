#pragma once

#include "db/ConnectFailure.h"
#include "zkinstall/InstallError.h"

#include <QList>

namespace zk::install {

// A connection that did not open; the message lists every error, as set-up logs expect it:
// "Ошибка при подключении:" followed by Description, Native error and SQL State of each.
class ConnectionFailed : public InstallError {
public:
    explicit ConnectionFailed(const QList<ConnectAttemptError>& errors);
    explicit ConnectionFailed(const ConnectFailure& failure);
};

}  // namespace zk::install
