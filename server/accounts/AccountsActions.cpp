#include "AccountsActions.h"

#include "ZKServerCore.h"
#include "frmAccounts.h"

#include <QAction>
#include <QWidget>

namespace zk {

AccountsActions::AccountsActions(ZKServerCore& core, TAccountSystem& accounts, QWidget& window,
                                 Messenger& messenger)
    : QObject(&window) {
    const std::pair<const char*, AccountsWindowModel::Mode> commands[] = {
        {"mnuAccounts", AccountsWindowModel::Mode::Operator},
        {"mnuAccounts2", AccountsWindowModel::Mode::Manager},
    };
    for (const auto& [name, mode] : commands) {
        QAction* command = window.findChild<QAction*>(QLatin1String(name));
        const bool forManagers = mode == AccountsWindowModel::Mode::Manager;
        connect(command, &QAction::triggered, this,
                [&core, &accounts, &window, &messenger, mode, forManagers] {
                    // The menu follows these too, but a shortcut may arrive before it is refreshed.
                    if (core.gateway().IsConnected() && core.accountSystemOn() &&
                        core.isManager() == forManagers) {
                        openAccountsWindow(core, accounts, messenger, mode, &window);
                    }
                });
    }
}

}  // namespace zk
