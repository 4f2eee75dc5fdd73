#pragma once

#include "core/ActionTable.h"
#include "core/Beeper.h"
#include "core/ChangeFollower.h"
#include "core/LogonLoaders.h"
#include "core/ServerUi.h"
#include "core/TConsole.h"
#include "core/TOperatorProfile.h"
#include "core/TSideline.h"
#include "datetime/clock.h"
#include "gateway/Gateway.h"
#include "lang/ZKlangutils.h"
#include "options/LogonMemory.h"
#include "options/StoreKeys.h"
#include "options/TOptions.h"
#include "options/ZkRegistry.h"

#include <QObject>

namespace zk {

struct LogonFields {
    QString user;
    QString password;
    QString server;
};

// The server without its windows: the logged-on operator, the connection and the server-wide
// objects, the action table and the logon, log-off and exit steps.
class ZKServerCore : public QObject {
    Q_OBJECT
public:
    ZKServerCore(const Clock& clock, ZkRegistry registry, Beeper& beeper,
                 QObject* parent = nullptr);

    void setUi(ServerUi* ui) { ui_ = ui; }
    ServerUi* ui() const { return ui_; }
    // Switched by the account system when it loads; the accounts menu items follow it.
    bool accountSystemOn() const { return accountSystemOn_; }
    void setAccountSystemOn(bool on) { accountSystemOn_ = on; }
    LogonLoaders& loaders() { return loaders_; }
    const LogonLoaders& loaders() const { return loaders_; }
    TickSteps& tickSteps() { return tickSteps_; }
    const TickSteps& tickSteps() const { return tickSteps_; }
    // What the office changes while the desk is logged on, read anew as it is announced.
    ChangeFollower& changeFollower() { return changeFollower_; }

    // The periodic work of the computer list, in its fixed order; nothing before the logon chain
    // is through.
    void tick();

    // Runs an action as the menu does; any failure is shown to the operator and the program
    // goes on (a lost connection has its own path).
    void runAction(Action action);
    // Where a failure of guarded work is shown: in a box for what the operator asked for, as an
    // event for what the network asked for, so that nothing modal opens on the receive path.
    enum class FailureShown { Box, Event };
    // Runs any piece of work under the same error handling; true when it ran through.
    bool guarded(const std::function<void()>& work, FailureShown shown = FailureShown::Box);
    void showFailure(const std::exception& error, FailureShown shown = FailureShown::Box);
    // A notice for logins that hold `right`, until the do-not-show-again box under `flagKey` is
    // ticked once.
    void showNoticeOnce(Action right, const store::Key<bool>& shownKey, const char* textKey);
    // Memory and database disagree about an id: tell the operator and end the program.
    void fatalInconsistency(const QString& event);

    // The logon dialog's button: true when the dialog may close with OK.
    bool tryLogon(const LogonFields& fields);

    bool isManager() const { return isManager_; }
    // Whether what the database announced may be read now: logged on, no command running and no
    // dialog open, whose rows the reload would replace under it.
    bool mayFollowChanges() const;
    bool isRemote() const { return actions_.ActionAllowed(Action::fnRemoteControl); }
    const QString& userName() const { return user_; }
    const QString& serverName() const { return server_; }

    void toggleTechInfo();
    void resetServerClock();
    void switchLanguage(Language language);
    void PlaySignal(int mode) { zk::PlaySignal(beeper_, mode); }

    ServerClock& serverClock() { return serverClock_; }
    Gateway& gateway() { return gateway_; }
    ActionTable& actions() { return actions_; }
    TConsole& console() { return console_; }
    TOptions& options() { return options_; }
    TSideline& sideline() { return sideline_; }
    ToptClientType& clientOptions() { return clientOptions_; }
    TOperatorProfile& profile() { return profile_; }
    ZkRegistry& registry() { return registry_; }
    LogonMemory& logonMemory() { return logonMemory_; }

Q_SIGNALS:
    void languageSwitched();
    // The operator's rights were read: the window re-applies its selection rules.
    void rightsLoaded();

private:
    void onLogon();
    void onLogout();
    void onExit();
    void onConnectionLost();
    bool versionAccepted();
    void loadAfterLogon();
    // The parts of the club the database announced as changed, read anew and redrawn.
    void reloadChanged(const QSet<QString>& parts);
    void showLastLogonNote();
    void showFirstLogonNotices();
    void reportConnectFailure(const LogonFields& fields, const ConnectFailure& failure);
    QString loggedOnTitle() const;

    ServerClock serverClock_;
    Gateway gateway_;
    TOptions options_;
    TSideline sideline_;
    ToptClientType clientOptions_;
    TOperatorProfile profile_;
    TConsole console_;
    ActionTable actions_;
    ZkRegistry registry_;
    LogonMemory logonMemory_;
    Beeper& beeper_;
    ServerUi* ui_ = nullptr;
    LogonLoaders loaders_;
    TickSteps tickSteps_;
    ChangeFollower changeFollower_;

    QString user_;
    QString server_;
    bool isManager_ = false;
    bool accountSystemOn_ = false;
    // The tick works on what the logon chain loads; until the chain is through (version check,
    // conversion dialog, loading) it has nothing to work on and must not run.
    bool loggedOnAndLoaded_ = false;
};

}  // namespace zk
