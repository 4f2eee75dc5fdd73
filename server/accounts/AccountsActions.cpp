/*
 * Connects two menu actions of the window, found by object name, to opening the accounts window:
 * "mnuAccounts" in operator mode and "mnuAccounts2" in manager mode. The object is parented to the
 * window, so the connections end with it. Each trigger checks the current state again before
 * opening anything.
 */
#include "accounts/AccountsActions.h"

#include "accounts/frmAccounts.h"
#include "core/ZKServerCore.h"

#include <QAction>
#include <QWidget>

namespace zk {

AccountsActions::AccountsActions(ZKServerCore& core, TAccountSystem& accounts, QWidget& window,
                                 Messenger& messenger)
    : QObject(&window) {
    // One entry per menu action, pairing the action's object name with the mode its window opens
    // in.
    const std::pair<const char*, AccountsWindowModel::Mode> commands[] = {
        {"mnuAccounts", AccountsWindowModel::Mode::Operator},
        {"mnuAccounts2", AccountsWindowModel::Mode::Manager},
    };
    for (const auto& command : commands) {
        const AccountsWindowModel::Mode mode = command.second;
        // When the window holds no action of this name, findChild gives null and this command gets
        // no connection.
        QAction* item = window.findChild<QAction*>(QLatin1String(command.first));
        // Captures references only, so the core, accounts and messenger must outlive the window.
        connect(item, &QAction::triggered, this, [&core, &accounts, &window, &messenger, mode] {
            // The menu follows these too, but a shortcut may arrive before it is refreshed.
            const bool forManagers = mode == AccountsWindowModel::Mode::Manager;
            // The operator's command opens nothing for a manager and the manager's command opens
            // nothing for an operator. Neither opens while the gateway is disconnected or the
            // account system is off.
            if (core.gateway().IsConnected() && core.accountSystemOn() &&
                core.isManager() == forManagers) {
                openAccountsWindow(core, accounts, messenger, mode, &window);
            }
        });
    }
}

}  // namespace zk
