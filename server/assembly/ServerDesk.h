#pragma once

#include "accounts/AccountsActions.h"
#include "console/LinkActions.h"
#include "console/SessionActions.h"
#include "console/frmMain.h"
#include "reports/ReportActions.h"
#include "settings/SettingsActions.h"

#include <memory>

namespace zk {

class ClubServer;
class ServerUi;
class TformMail;

// The operator's windows on top of a ClubServer: the main window, the answers to the core's
// questions, and the commands that open dialogs.
class ServerDesk {
public:
    // Without a ui of its own the desk answers through its real windows.
    explicit ServerDesk(ClubServer& server, ServerUi* ui = nullptr);
    ~ServerDesk();
    ServerDesk(const ServerDesk&) = delete;
    ServerDesk& operator=(const ServerDesk&) = delete;

    TformMain& window() { return window_; }
    SessionActions& sessionActions() { return sessionActions_; }
    LinkActions& linkActions() { return linkActions_; }

private:
    ServerUi& attachUi(ServerUi* ui);

    ClubServer& server_;
    TformMain window_;
    std::unique_ptr<ServerUi> ownUi_;
    ServerUi& ui_;
    SessionActions sessionActions_;
    LinkActions linkActions_;
    SettingsActions settingsActions_;
    AccountsActions accountsActions_;
    ReportActions reportActions_;
    TformMail* mail_;
};

}  // namespace zk
