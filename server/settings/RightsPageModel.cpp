/*
 * Mirrors the rights table read by the RightsSelect query and writes one right's three group flags
 * through RightsUpdate, rereading the whole table after each successful write so ids and versions
 * match the database again.
 */
#include "settings/RightsPageModel.h"

#include "gateway/Gateway.h"
#include "lang/ZKlangutils.h"

namespace zk {
namespace {

const QString kManagerMark = QStringLiteral("fnManagerRights");

}  // namespace

void RightsPageModel::reread() {
    // Cleared first, so a query that fails leaves an empty list rather than stale rows.
    rights_.clear();
    const ResultSet rows = gateway_.OpenQuery(ProcCall(QStringLiteral("RightsSelect")));
    for (int r = 0; r < rows.rowCount(); ++r) {
        const QString function = rows.text(r, QStringLiteral("name"));
        // The manager's own mark is left out, so row indexes count only the remaining rights.
        if (function == kManagerMark) {
            continue;
        }
        // A flag is true only for a stored 1; any other value reads as false.
        rights_.append({int(rows.integer(r, QStringLiteral("id"))), function,
                        Translate(function + QStringLiteral("Name")),
                        Translate(function + QStringLiteral("Info")),
                        rows.integer(r, QStringLiteral("rOperators")) == 1,
                        rows.integer(r, QStringLiteral("rAdmins")) == 1,
                        rows.integer(r, QStringLiteral("rBosses")) == 1,
                        rows.integer(r, QStringLiteral("bossesOnly")) == 1,
                        rows.integer(r, QStringLiteral("version"))});
    }
}

bool RightsPageModel::changeable(int row) const {
    return row >= 0 && row < rights_.size() && !rights_[row].managementOnly;
}

void RightsPageModel::store(int row, bool operators, bool admins, bool bosses) {
    // Out-of-range rows, including -1 for no selection, are ignored without a call.
    if (row < 0 || row >= rights_.size()) {
        return;
    }
    gateway_.ExecProc(ProcCall(QStringLiteral("RightsUpdate"))
                          .integer(QStringLiteral("idFunctions"), rights_[row].id)
                          .integer(QStringLiteral("rOperators"), operators ? 1 : 0)
                          .integer(QStringLiteral("rAdmins"), admins ? 1 : 0)
                          .integer(QStringLiteral("rBosses"), bosses ? 1 : 0)
                          .bigInteger(QStringLiteral("version"), rights_[row].version));
    // Only reached when the call succeeds; the reread brings the new version, so a second store on
    // the same row carries a current one.
    reread();
}

}  // namespace zk
