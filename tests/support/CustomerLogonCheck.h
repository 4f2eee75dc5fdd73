#pragma once

#include "accounts/CustomerLogon.h"
#include "gateway/Gateway.h"

namespace zk::test {

// A club computer's customer logon asked of the database in one go, on the calling thread: the
// number of the account logged on, -1 when refused.
inline int customerLogon(Gateway& desk, const LogonAttempt& attempt) {
    const QStringList keys = logonKeys(desk.OpenQuery(logonSaltCall(attempt)), attempt.password);
    return loggedOnAccount(desk.OpenQuery(logonCheckCall(attempt, keys)));
}

}  // namespace zk::test
