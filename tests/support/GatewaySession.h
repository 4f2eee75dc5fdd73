#pragma once

#include "gateway/Gateway.h"
#include "support/TestDatabase.h"

namespace zk::test {

// A gateway logged on as one of the test logins, without the rest of the server.
struct GatewaySession {
    SystemClock local;
    ServerClock clock{local};
    Gateway gateway{clock};

    GatewaySession(const TestDatabase& db, const QString& user) { logOn(db, user); }
    void logOn(const TestDatabase& db, const QString& user) {
        const auto failure = gateway.connectTo(db.login(user));
        if (failure) {
            qFatal("cannot log on as %s: %s", qPrintable(user), qPrintable(failure->description));
        }
    }
};

}  // namespace zk::test
