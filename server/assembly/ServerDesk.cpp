/*
 * Builds the windowed desk over a ClubServer. It creates the main window, attaches the given ui to
 * the core or else a WidgetUi of its own, builds the action groups that need both, and creates the
 * mail dialog as a child of the window. It also registers handlers for message, current report and
 * about in the core's action table. ui_ is initialised by attachUi, which uses window_ and ownUi_,
 * so those members must stay declared before it.
 */
#include "assembly/ServerDesk.h"

#include "assembly/ClubServer.h"
#include "console/WidgetUi.h"
#include "console/frmAbout.h"
#include "console/frmMail.h"
#include "shift/frmCurrentReport.h"

namespace zk {

ServerDesk::ServerDesk(ClubServer& server, ServerUi* ui)
    : server_(server),
      window_(server.core(), server.club()),
      ui_(attachUi(ui)),
      sessionActions_(server.core(), server.club(), server.link(), server.commands(), window_),
      linkActions_(server.core(), server.club(), server.link(), server.killing(),
                   server.authorization(), window_, ui_),
      settingsActions_(server.core(), server.accounts(), window_, ui_),
      accountsActions_(server.core(), server.accounts(), window_, ui_),
      reportActions_(server.core(), window_, ui_),
      mail_(new TformMail(&window_)) {
    // Every change to the sessions refreshes which selection actions the window enables.
    QObject::connect(&server.commands(), &SessionCommands::sessionsChanged, &window_,
                     &TformMain::UpdateSelectionActions);
    ActionTable& actions = server.core().actions();
    actions.setHandler(Action::fnSendMessage, [this] {
        // Permission is checked each time the action runs, not when the handler is registered.
        if (server_.core().actions().ActionAllowed(Action::fnSendMessage)) {
            mail_->exec();
        }
    });
    actions.setHandler(Action::fnCurrentReport, [this] {
        ZKServerCore& core = server_.core();
        // The current report also needs a live connection.
        if (core.actions().ActionAllowed(Action::fnCurrentReport) && core.gateway().IsConnected()) {
            TformCurrentReport report(core, server_.club(), &window_);
            report.exec();
        }
    });
    actions.setHandler(Action::evAbout, [this] {
        TformAbout about(&window_);
        about.exec();
    });
}

ServerDesk::~ServerDesk() {
    // Detaches the ui before ownUi_ and the window are destroyed.
    server_.core().setUi(nullptr);
}

ServerUi& ServerDesk::attachUi(ServerUi* ui) {
    // With no ui given, the desk creates and owns a WidgetUi on its own window.
    if (!ui) {
        ownUi_ = std::make_unique<WidgetUi>(server_.core(), window_);
        ui = ownUi_.get();
    }
    server_.core().setUi(ui);
    return *ui;
}

}  // namespace zk
