#pragma once

#include "gateway/ProcCall.h"
#include "gateway/ResultSet.h"

#include <QStringList>

namespace zk {

// What a customer typed at a club computer's logon screen.
struct LogonAttempt {
    QString login;      // the account's number or name
    int codeIndex = 0;  // the security code asked for, 1 to 20; 0 when codes are off
    QString code;
    QString password;
};

// The database checks a customer's logon and never hands out a hash: it gives the salt and cost
// of every account the login may name (logonSaltCall), the desk makes the password's key under
// each (logonKeys, the slow part, any thread) and the database compares them (logonCheckCall),
// answering with the account logged on (loggedOnAccount).
ProcCall logonSaltCall(const LogonAttempt& attempt);
QStringList logonKeys(const ResultSet& salts, const QString& password);
ProcCall logonCheckCall(const LogonAttempt& attempt, const QStringList& keys);
// The number of the account logged on, -1 when the database refused the logon.
int loggedOnAccount(const ResultSet& answer);

}  // namespace zk
