/*
 * Builds the two database calls of a customer logon and reads their answers. logonKeys makes one
 * key per row of the salt answer, in row order. Each key uses that row's salt, memory, passes and
 * keybytes columns. A row that passwordKey refuses yields an empty key, so the keys stay aligned
 * with the rows.
 */
#include "accounts/CustomerLogon.h"

#include "accounts/PasswordHash.h"

namespace zk {

ProcCall logonSaltCall(const LogonAttempt& attempt) {
    ProcCall call(QStringLiteral("AccountsLogonSalt"));
    call.plainText(QStringLiteral("login"), attempt.login);
    return call;
}

QStringList logonKeys(const ResultSet& salts, const QString& password) {
    QStringList keys;
    for (int r = 0; r < salts.rowCount(); ++r) {
        keys.append(passwordKey(
            {salts.text(r, QStringLiteral("salt")), int(salts.integer(r, QStringLiteral("memory"))),
             int(salts.integer(r, QStringLiteral("passes"))),
             int(salts.integer(r, QStringLiteral("keybytes")))},
            password));
    }
    return keys;
}

ProcCall logonCheckCall(const LogonAttempt& attempt, const QStringList& keys) {
    ProcCall call(QStringLiteral("AccountsLogonCheck"));
    call.plainText(QStringLiteral("login"), attempt.login)
        .integer(QStringLiteral("codeIndex"), attempt.codeIndex)
        .plainText(QStringLiteral("code"), attempt.code)
        .textList(QStringLiteral("keys"), keys);
    return call;
}

int loggedOnAccount(const ResultSet& answer) {
    // An empty answer, or a number of 0 or below, counts as a refused logon.
    const int number = answer.isEmpty() ? 0 : int(answer.integer(0, QStringLiteral("number")));
    return number > 0 ? number : -1;
}

}  // namespace zk
