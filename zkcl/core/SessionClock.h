#pragma once

#include "core/ClientView.h"

namespace zk::cl {

// The time on the session panel: what is left of a session the customer ordered here, or else
// how long the session has run (the server does not tell the client an operator's end).
struct SessionClock {
    bool left = false;
    qint64 seconds = 0;

    static SessionClock of(const ClientView& view, const QDateTime& now);
    QString text() const;  // "1:05"; hours and minutes
};

}  // namespace zk::cl
