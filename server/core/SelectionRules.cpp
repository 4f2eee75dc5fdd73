/*
 * Enables or disables the computer actions by how many computers are selected and what state they
 * are in. It returns true only when at least one computer is selected, the first one is not busy,
 * the account system is on and the server is not a manager's.
 */
#include "SelectionRules.h"

#include "ActionTable.h"

namespace zk {
namespace {

void enable(ActionTable& actions, std::initializer_list<const char*> names, bool on) {
    for (const char* name : names) {
        actions.SetActionEnabled(QLatin1String(name), on);
    }
}

}  // namespace

bool UpdateSelectionActions(ActionTable& actions, const QVector<const TComputer*>& selected,
                            bool accountSystemOn, bool manager) {
    const int n = int(selected.size());
    // True when fnRemoteControl is not allowed. It gates every start, stop and move action below.
    const bool notRemote = !actions.ActionAllowed(QStringLiteral("fnRemoteControl"));
    actions.SetActionEnabled(QStringLiteral("fnShellMode"), n != 0);
    actions.SetActionEnabled(QStringLiteral("fnSendMessage"), true);

    if (n == 1) {
        const TComputer& first = *selected[0];
        // Busy needs both the flag and a session. Repair, postpay and `whole` are read only for a
        // busy computer.
        const bool busy = first.busy && first.session;
        const bool repair = busy && first.session->isRepair();
        const bool postpay = busy && first.session->isPostpay();
        const bool noPacket = busy && first.session->whole == 0;
        enable(actions, {"fnCompStart", "fnRemont1", "fnRemontLong"}, !busy && notRemote);
        enable(actions, {"fnCompStop", "fnCompMove", "fnManualPrint"}, busy && notRemote);
        // Adding is offered only on a busy, non-postpay, non-repair session whose `whole` is 0.
        enable(actions, {"fnCompAdd"}, busy && !postpay && noPacket && notRemote && !repair);
    } else if (n == 2) {
        enable(actions,
               {"fnCompStart", "fnCompStop", "fnCompAdd", "fnRemont1", "fnRemontLong",
                "fnManualPrint"},
               false);
        // For two computers, move is the only action offered: both must share VIP status and at
        // least one must be busy.
        const bool sameVip = selected[0]->vip == selected[1]->vip;
        const bool anyBusy = selected[0]->busy || selected[1]->busy;
        enable(actions, {"fnCompMove"}, sameVip && anyBusy && notRemote);
    } else {
        // With none or three or more selected, every per-computer action is off, while shell mode
        // stays on for three or more.
        enable(actions,
               {"fnCompStart", "fnCompStop", "fnCompMove", "fnCompAdd", "fnRemont1", "fnRemontLong",
                "fnManualPrint"},
               false);
    }
    // n > 0 is tested first, so selected[0] is never read on an empty selection.
    return n > 0 && !selected[0]->busy && accountSystemOn && !manager;
}

}  // namespace zk
