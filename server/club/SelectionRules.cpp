/*
 * Turns the desk's current selection of computers into enabled or disabled session commands in the
 * action table, and reports whether logon may be allowed at the first selected computer. One
 * selected computer enables start or stop commands by whether it runs a session. Two selected
 * computers allow only a move between them. No selection, or three and more, disables all seven
 * session commands.
 */
#include "club/SelectionRules.h"

#include "core/ActionTable.h"

namespace zk {
namespace {

void enable(ActionTable& actions, std::initializer_list<Action> names, bool on) {
    for (const Action name : names) {
        actions.SetActionEnabled(name, on);
    }
}

}  // namespace

bool UpdateSelectionActions(ActionTable& actions, const QVector<const TComputer*>& selected,
                            bool accountSystemOn, bool manager) {
    const int n = int(selected.size());
    // While fnRemoteControl is allowed, every start, stop, move and add below stays disabled,
    // whatever is selected.
    const bool notRemote = !actions.ActionAllowed(Action::fnRemoteControl);
    actions.SetActionEnabled(Action::fnShellMode, n != 0);
    actions.SetActionEnabled(Action::fnSendMessage, true);

    if (n == 1) {
        const TComputer& first = *selected[0];
        // Busy needs both the flag and a loaded session, so the three lines after it read the
        // session only when it is there.
        const bool busy = first.busy && first.session;
        const bool repair = busy && first.session->isRepair();
        const bool postpay = busy && first.session->isPostpay();
        const bool noPacket = busy && first.session->whole == 0;
        enable(actions, {Action::fnCompStart, Action::fnRemont1, Action::fnRemontLong},
               !busy && notRemote);
        enable(actions, {Action::fnCompStop, Action::fnCompMove, Action::fnManualPrint},
               busy && notRemote);
        // Time can be added only to a running session that is not postpaid, not repair and has a
        // whole of 0.
        enable(actions, {Action::fnCompAdd}, busy && !postpay && noPacket && notRemote && !repair);
    } else if (n == 2) {
        enable(actions,
               {Action::fnCompStart, Action::fnCompStop, Action::fnCompAdd, Action::fnRemont1,
                Action::fnRemontLong, Action::fnManualPrint},
               false);
        const bool sameVip = selected[0]->vip == selected[1]->vip;
        const bool anyBusy = selected[0]->busy || selected[1]->busy;
        // A move needs two computers with equal vip flags and at least one busy: moving one
        // session, or swapping two.
        enable(actions, {Action::fnCompMove}, sameVip && anyBusy && notRemote);
    } else {
        enable(actions,
               {Action::fnCompStart, Action::fnCompStop, Action::fnCompMove, Action::fnCompAdd,
                Action::fnRemont1, Action::fnRemontLong, Action::fnManualPrint},
               false);
    }
    // With nothing selected, n > 0 stops the check before selected[0] is read.
    return n > 0 && !selected[0]->busy && accountSystemOn && !manager;
}

}  // namespace zk
