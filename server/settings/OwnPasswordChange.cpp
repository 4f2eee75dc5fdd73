/*
 * Changes the logged-in user's own password through the `secChangePass` procedure, passing the old
 * and new texts, then adds an audit line naming the user to the console.
 */
#include "settings/OwnPasswordChange.h"

#include "core/ZKServerCore.h"
#include "lang/ZKlangutils.h"

namespace zk {

void OwnPasswordChange::change(const QString& oldPassword, const QString& newPassword) {
    core_.gateway().ExecProc(ProcCall(QStringLiteral("secChangePass"))
                                 .text(QStringLiteral("oldpass"), oldPassword)
                                 .text(QStringLiteral("newpass"), newPassword));
    // The entry is added only after `ExecProc` returned, so a refused change leaves no audit line.
    core_.console().Add(kIconAction, kPriorityAudit,
                        Translate(QStringLiteral("PassChanged")) + u' ' + core_.userName());
}

}  // namespace zk
