/*
 * Keeps the logged-on operator's tech-info flag in the gateway's key-value store under his login,
 * and reads the logon facts and rights through stored procedures. Loading and clearing the profile
 * both end in ApplyProfile, so the window follows the flag; saving only writes it.
 */
#include "core/TOperatorProfile.h"

#include "core/ActionTable.h"
#include "core/TConsole.h"
#include "gateway/Gateway.h"
#include "lang/ZKlangutils.h"

namespace zk {

// The key is the login, a backslash and the setting name: login "op1" gives
// "op1\bShowTechCompsInfo".
QString TOperatorProfile::techInfoKey(const QString& user) {
    return user + QStringLiteral("\\bShowTechCompsInfo");
}

void TOperatorProfile::LoadProfile(Gateway& gateway, const QString& user) {
    // Only a stored value of exactly "1" sets the flag; a missing key reads as "0" and clears it.
    bShowTechCompsInfo = gateway.ReadStoreValue(techInfoKey(user), QStringLiteral("0")) == u'1';
    ApplyProfile();
}

void TOperatorProfile::SaveProfile(Gateway& gateway, const QString& user) const {
    gateway.WriteStoreValue(techInfoKey(user),
                            bShowTechCompsInfo ? QStringLiteral("1") : QStringLiteral("0"));
}

void TOperatorProfile::ClearProfile() {
    bShowTechCompsInfo = false;
    ApplyProfile();
}

std::optional<bool> LoadLogonInfo(Gateway& gateway) {
    const ResultSet rows = gateway.OpenQuery(ProcCall(QStringLiteral("GetLogonInfo")));
    if (rows.isEmpty()) {
        return std::nullopt;
    }
    gateway.clock().SetLogonClock(rows.dateTime(0, QStringLiteral("Date")));
    return rows.integer(0, QStringLiteral("isManager")) == 1;
}

int LoadRights(Gateway& gateway, ActionTable& actions, TConsole& console) {
    const ResultSet rows = gateway.OpenQuery(ProcCall(QStringLiteral("FunctionsSelect")));
    // The query runs before the revoke, so a query that throws leaves the earlier rights in place.
    actions.RevokeAllActions();
    for (int i = 0; i < rows.rowCount(); ++i) {
        actions.GrantRight(rows.text(i, QStringLiteral("name")));
    }
    console.Add(kIconLoad, kPriorityInfo,
                Translate(QStringLiteral("dsLoadFunctions")) + QStringLiteral(" [") +
                    QString::number(rows.rowCount()) + u']');
    return rows.rowCount();
}

}  // namespace zk
