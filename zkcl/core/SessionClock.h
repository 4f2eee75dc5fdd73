#pragma once

#include "core/ClientView.h"

namespace zk::cl {

// The time on the session panel: what is left of a session with a planned end (the server's,
// or the one the customer ordered here), or else how long the session has run (a post-paid one,
// or any whose server does not say what is left).
struct SessionClock {
    bool left = false;
    qint64 seconds = 0;

    static SessionClock of(const ClientView& view, const QDateTime& now);
    QString text() const;  // "1:05"; hours and minutes
};

}  // namespace zk::cl
