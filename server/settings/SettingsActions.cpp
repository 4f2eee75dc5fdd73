/*
 * Binds the settings window and own-password commands to handlers that open modal dialogs parented
 * to the main window.
 */
#include "settings/SettingsActions.h"

#include "core/ZKServerCore.h"
#include "settings/frmBossOptions.h"
#include "settings/frmPassChange.h"

namespace zk {

SettingsActions::SettingsActions(ZKServerCore& core, TAccountSystem& accounts, QWidget& window,
                                 Messenger& messenger)
    : QObject(&window), core_(core), accounts_(accounts), window_(window), messenger_(messenger) {
    ActionTable& actions = core_.actions();
    // Permission is checked each time the command runs, so a right that is not held when it fires
    // opens nothing.
    actions.setHandler(Action::fnBossOptions, [this] {
        if (core_.actions().ActionAllowed(Action::fnBossOptions)) {
            // The dialog lives on the stack for the call; exec blocks until it closes.
            TformBossOptions settings(core_, accounts_, messenger_, &window_);
            settings.exec();
        }
    });
    actions.setHandler(Action::fnPassChange, [this] {
        if (core_.actions().ActionAllowed(Action::fnPassChange)) {
            TformPassChange change(core_, &window_);
            change.exec();
        }
    });
}

}  // namespace zk
