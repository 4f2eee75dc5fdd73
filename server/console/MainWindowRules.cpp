/*
 * Turns the granted rights and the desk's state into an enabled flag for each named menu item and
 * tool button. A fixed table pairs control names with the right they need, and mainWindowControls
 * walks it first. It then appends the controls whose state rests on the connection and the
 * selection rather than on a right. moneyCell formats the computer list's money column from a
 * session and its computed figures.
 */
#include "console/MainWindowRules.h"

#include "core/ActionTable.h"

#include <initializer_list>

namespace zk {
namespace {

// One right shared by one or more controls. When notForManager is set, the controls are disabled
// on a manager's desk even if the right is granted.
struct ControlRule {
    std::initializer_list<const char*> controls;
    Action action;
    bool notForManager;
};

const ControlRule kControlRules[] = {
    {{"mnuStart", "tbCompStart"}, Action::fnCompStart, true},
    {{"mnuStop", "tbCompStop"}, Action::fnCompStop, true},
    {{"mnuMove", "tbCompMove"}, Action::fnCompMove, true},
    {{"mnuAdd", "tbCompAdd"}, Action::fnCompAdd, true},
    {{"mnuLogon"}, Action::evLogon, false},
    {{"mnuLogout"}, Action::evLogout, false},
    {{"mnuChangePass"}, Action::fnPassChange, false},
    {{"tbMainReport", "mnuMainReport"}, Action::fnMainReport, false},
    {{"tbCurrentReport", "mnuCurrentReport"}, Action::fnCurrentReport, false},
    {{"mnuClearStat"}, Action::fnClearStatistics, false},
    {{"mnuBossOptions"}, Action::fnBossOptions, false},
    {{"mnuSessionLast"}, Action::fnLastSessions, false},
    {{"mnuRemoteManage"}, Action::fnRemoteClientsManage, false},
    {{"mnuRemont1"}, Action::fnRemont1, true},
    {{"mnuRemontLong"}, Action::fnRemontLong, true},
    {{"mnuSideline", "tbSideline"}, Action::fnSideline, true},
    {{"mnuManualPrint"}, Action::fnManualPrint, true},
    {{"mnuShellMode"}, Action::fnShellMode, true},
};

}  // namespace

QVector<ControlState> mainWindowControls(const ActionTable& actions, const DeskState& state) {
    QVector<ControlState> controls;
    for (const ControlRule& rule : kControlRules) {
        // For example, fnCompStart granted on a manager's desk gives true && !(true && true),
        // which is false, so both mnuStart and tbCompStart come out disabled.
        const bool enabled =
            actions.ActionAllowed(rule.action) && !(rule.notForManager && state.manager);
        for (const char* control : rule.controls) {
            controls.append({QLatin1String(control), enabled});
        }
    }
    // The two account items split on the manager flag, so at most one of them is ever enabled.
    const bool usable = state.hasConnection && state.connected && state.accountSystem;
    controls.append({QLatin1String("mnuAccounts"), usable && !state.manager});
    controls.append({QLatin1String("mnuAccounts2"), usable && state.manager});
    // mnuClientInfo is listed only when a logon was made and the connection has dropped, and then
    // it is disabled. Otherwise it is absent from the returned list.
    if (state.hasConnection && !state.connected) {
        controls.append({QLatin1String("mnuClientInfo"), false});
    }
    // Two or more selected computers disable these four commands even when the rights allow them.
    const bool oneSelected = state.selected == 1 && !state.manager;
    for (const char* name : {"mnuKillTask", "mnuKillTasksTemplate", "mnuShutdown", "mnuRestart"}) {
        controls.append({QLatin1String(name), oneSelected});
    }
    return controls;
}

QString moneyCell(const TSession& s, const SessionMoney& m) {
    if (s.isRepair()) {
        return {};
    }
    if (s.isPacket()) {
        // The 'g' format with 15 digits prints the paid amount without a fixed number of decimals.
        // For example, 50 prints as "50" and 12.5 as "12.5".
        return QString::number(s.payed, 'g', 15);
    }
    if (s.isPostpay()) {
        return u'-' + moneyText(m.totalCost);
    }
    return moneyText(m.totalCost) + u'/' + QString::number(s.payed, 'g', 15);
}

}  // namespace zk
