/*
 * Runs the server's logon, log-off and exit chains, the periodic tick and the reload of parts the
 * database announces as changed. The constructor wires the action table's handlers, the
 * connection-lost signal and the change follower to these methods. A logon runs tryLogon from the
 * dialog, then versionAccepted, then loadAfterLogon, which sets loggedOnAndLoaded_ last; tick and
 * mayFollowChanges do nothing until then, and onLogout clears it first. guarded and showFailure
 * turn exceptions from any step into a message box or a console event.
 */
#include "core/ZKServerCore.h"

#include "base/ValueText.h"
#include "base/zkcommon.h"
#include "core/FatalError.h"
#include "core/OpenHelp.h"
#include "gateway/DbErrorText.h"
#include "lang/ZKlangutils.h"
#include "options/Store.h"

namespace zk {

// Members are built in declaration order, which puts serverClock_, options_ and registry_ before
// the members that take them; reordering the declarations would hand those members unbuilt
// objects.
ZKServerCore::ZKServerCore(const Clock& clock, ZkRegistry registry, Beeper& beeper, QObject* parent)
    : QObject(parent),
      serverClock_(clock),
      gateway_(serverClock_),
      console_(gateway_, options_),
      registry_(std::move(registry)),
      logonMemory_(registry_),
      beeper_(beeper),
      changeFollower_(
          gateway_.changes(), [this] { return mayFollowChanges(); },
          [this](const QSet<QString>& parts) { reloadChanged(parts); }) {
    actions_.setHandler(Action::evLogon, [this] { onLogon(); });
    actions_.setHandler(Action::evLogout, [this] { onLogout(); });
    actions_.setHandler(Action::evExit, [this] { onExit(); });
    actions_.setHandler(Action::evHelp, [this] {
        if (ui_) {
            OpenHelp(*ui_, QStringLiteral("/html/what_is.html"));
        }
    });
    actions_.setHandler(Action::evLangRussian, [this] { switchLanguage(Language::Russian); });
    actions_.setHandler(Action::evLangEnglish, [this] { switchLanguage(Language::English); });
    connect(&gateway_, &Gateway::connectionLost, this, &ZKServerCore::onConnectionLost);
    // The goods loader is filled here so that loadAfterLogon and reloadChanged reach the sideline
    // through loaders_.
    loaders_.loadGoods.fill([this] { sideline_.LoadGoods(gateway_); });
}

void ZKServerCore::runAction(Action action) {
    // The lambda captures by reference; guarded calls it at once, so the reference never outlives
    // this call.
    guarded([&] { actions_.RunAction(action); });
}

// An exception not derived from std::exception is not caught and leaves this method.
bool ZKServerCore::guarded(const std::function<void()>& work, FailureShown shown) {
    try {
        work();
        return true;
    } catch (const DbError& error) {
        // A lost connection has already been reported and the program is on its way out.
        if (error.kind() != DbError::Kind::ConnectionLost) {
            showFailure(error, shown);
        }
    } catch (const FatalError&) {
        // Told already; the program is ending.
    } catch (const std::exception& error) {
        showFailure(error, shown);
    }
    return false;
}

void ZKServerCore::showFailure(const std::exception& error, FailureShown shown) {
    QString text;
    // Database errors get their own wording; anything else is the translated prefix followed by
    // what().
    if (const auto* db = dynamic_cast<const DbError*>(&error)) {
        text = dbErrorText(*db);
    } else {
        text = Translate("ErrActionFailed") + u'\n' + QString::fromStdString(error.what());
    }
    if (shown == FailureShown::Event) {
        try {
            console_.Add(kIconError, kPriorityAction, text);
        } catch (const std::exception&) {
            // The event is on the screen; only its copy in the database log is missing.
        }
        return;
    }
    // On the box path without a window nothing is shown.
    if (ui_) {
        ui_->showError(QString::fromLatin1(kAppTitle), text);
    }
}

bool ZKServerCore::tryLogon(const LogonFields& fields) {
    const std::optional<ConnectFailure> failure =
        gateway_.connectTo(ConnectParams{fields.server, fields.user, fields.password, {}});
    if (failure) {
        reportConnectFailure(fields, *failure);
        return false;
    }
    // No failure yet no open connection: only the log line is written, and true lets the dialog
    // close without remembering the login or server.
    if (!gateway_.IsConnected()) {
        console_.Add(kIconAction, kPriorityAction, Translate("LoginNotOK"));
        return true;
    }
    try {
        // The first write also proves that the login is one of the club's; a login the
        // database refuses never reads as logged on.
        console_.AddOnceWritten(kIconAction, kPriorityAction, Translate("LoginOK"));
    } catch (const DbError& error) {
        // A refused login releases the connection and is reported as a server that answered, with
        // the refusal's SQLSTATE; false keeps the dialog open.
        if (error.kind() == DbError::Kind::PermissionDenied) {
            gateway_.releaseConnection();
            reportConnectFailure(fields, ConnectFailure{true, error.sqlState(), error.message()});
            return false;
        }
        // Any other refusal means a database that is not ours; the version check that follows
        // the dialog tells the operator so and ends the program.
    }
    // Only a logon that got this far is remembered for the next dialog and named in the title.
    logonMemory_.rememberUser(fields.user);
    logonMemory_.rememberServer(fields.server);
    user_ = fields.user;
    server_ = fields.server;
    if (ui_) {
        ui_->setWindowTitle(loggedOnTitle());
    }
    return true;
}

void ZKServerCore::reportConnectFailure(const LogonFields& fields, const ConnectFailure& failure) {
    // No server answered: one explanation line, then, unless suppressed for this login, a notice
    // whose true answer suppresses it later; the help page opens either way.
    if (!failure.serverReached) {
        console_.Add(kIconError, kPriorityDetail, dbErrorExplanation(failure.kind));
        if (ui_ && !logonMemory_.connectHelpSuppressed(fields.user)) {
            if (ui_->showNotice(Translate("ErrSQLServerNotExistHelp"), true, true)) {
                logonMemory_.suppressConnectHelp(fields.user);
            }
            OpenHelp(*ui_, QStringLiteral("/html/faq_err_sqlconnect.html"));
        }
        return;
    }
    // A server answered: five console lines, a heading, a rule, the SQLSTATE, the source and the
    // explanation with the server's description in brackets.
    for (const QString& line : QStringList{
             Translate("ErrSQLServerUnknown"), QStringLiteral("-------------------------------"),
             QStringLiteral("Error number = ") + failure.sqlState,
             QStringLiteral("Source = PostgreSQL"),
             QStringLiteral("Description = ") + dbErrorExplanation(failure.kind) +
                 QStringLiteral(" (") + failure.description + u')'}) {
        console_.Add(kIconError, kPriorityDetail, line);
    }
}

QString ZKServerCore::loggedOnTitle() const {
    // Server "db1" and user "op1" give the app title, " : db1\op1".
    return QString::fromLatin1(kAppTitle) + QStringLiteral(" : ") + server_ + u'\\' + user_;
}

void ZKServerCore::onLogon() {
    if (!ui_) {
        return;
    }
    // A cancelled dialog skips loading but still reaches the first-logon notices; a rejected
    // version returns before them.
    if (ui_->runLogonDialog()) {
        if (!versionAccepted()) {
            return;
        }
        loadAfterLogon();
    }
    showFirstLogonNotices();
}

bool ZKServerCore::versionAccepted() {
    // When the read throws, found stays empty, so a database that answers with errors compares as
    // a mismatch.
    QString found;
    try {
        // Read without storing a default: a database without its version is a mismatch.
        found = gateway_.StoredValue(QStringLiteral("BaseVersion")).value_or(QString());
        // Rights are read before the comparison because isRemote below depends on them.
        LoadRights(gateway_, actions_, console_);
        Q_EMIT rightsLoaded();
    } catch (const DbError& error) {
        // A database that is not ours answers with errors here; it is a version mismatch.
        if (error.kind() == DbError::Kind::ConnectionLost) {
            throw;
        }
    }
    if (found == QLatin1String(kBaseVersion)) {
        return true;
    }
    // A remote desk gets the conversion dialog; when it returns false the program exits. Either
    // way false keeps loadAfterLogon from running.
    if (isRemote()) {
        if (!ui_->runConversion(found)) {
            actions_.RunAction(Action::evExit);
        }
        return false;
    }
    // The tick is paused before the modal notice and not resumed, as exit follows.
    ui_->setTickRunning(false);
    ui_->showNotice(Translate("ErrorDifferentBaseAndApp") + QStringLiteral("\nApp version = ") +
                        QLatin1String(kBaseVersion) + QStringLiteral("\nBase version = ") + found,
                    false, false);
    actions_.RunAction(Action::evExit);
    return false;
}

void ZKServerCore::loadAfterLogon() {
    // Listening before anything is read, so that no change committed after the reads goes unseen.
    gateway_.listenForChanges();
    gateway_.ExecProc(ProcCall(QStringLiteral("OnInitDatabase")));
    // With no row the previous flag stays; the flag then decides traffic control, the
    // UnControlClub calls and the tick's branch.
    isManager_ = LoadLogonInfo(gateway_).value_or(isManager_);
    loaders_.switchEndpointOn();
    int accounts = 0;
    {
        // The store copy exists only for this block; every load inside it runs while it exists,
        // and it is gone before the count line and the session load.
        const Gateway::StoreCopy storeCopy(gateway_);
        loaders_.loadComputers();
        // Options and goods are read only on an open connection; the other loaders run either way.
        if (gateway_.IsConnected()) {
            LoadOptions(gateway_, options_, clientOptions_);
            loaders_.loadGoods();
        }
        loaders_.loadMappings();
        // Traffic control is never on for a manager, whatever the store holds.
        options_.trafficControl =
            !isManager_ && Store(gateway_).read(store::kActivateTrafficControl);
        if (options_.trafficControl) {
            loaders_.startTrafficControl();
        }
        loaders_.startPrinterScanner();
        loaders_.pushClientOptions();
        // Read under the login tryLogon kept in user_; its ApplyProfile updates the window.
        profile_.LoadProfile(gateway_, user_);
        loaders_.loadTariffs();
        accounts = loaders_.loadAccounts();
    }
    console_.Add(
        kIconLoad, kPriorityInfo,
        Translate("dsLoadClientsOk") + QStringLiteral(" [") + QString::number(accounts) + u']');
    // Sessions are loaded after the tariffs and accounts above.
    actions_.RunAction(Action::evLoadSessions);

    if (isRemote()) {
        console_.Add(kIconAction, kPriorityAction, Translate("RemoteModeOn"));
        ui_->setWindowTitle(loggedOnTitle() + QStringLiteral(" [ ") + Translate("RemoteShort") +
                            QStringLiteral(" ]"));
    } else if (!isManager_) {
        // Only a local non-manager desk calls UnControlClubStart, with the server's present time.
        gateway_.ExecProc(ProcCall(QStringLiteral("UnControlClubStart"))
                              .dateTime(QStringLiteral("now"), gateway_.ServerNow()));
    }
    // Logon is disabled and log-off enabled only once the chain has run this far; a throw earlier
    // leaves them as they were.
    actions_.SetActionEnabled(Action::evLogon, false);
    actions_.SetActionEnabled(Action::evLogout, true);
    actions_.RunAction(Action::evRedrawComps);
    actions_.RunAction(Action::evRedrawComps);
    loaders_.deleteReportFiles();
    showLastLogonNote();
    loaders_.requestExtendedInfo();
    // Set last so that tick and change following start only on fully loaded data.
    loggedOnAndLoaded_ = true;
}

bool ZKServerCore::mayFollowChanges() const {
    // True only when logged on and loaded, no action is running and no dialog is open.
    return loggedOnAndLoaded_ && !actions_.running() && !(ui_ && ui_->dialogOpen());
}

void ZKServerCore::reloadChanged(const QSet<QString>& parts) {
    // The kEverything entry matches every part.
    const auto hit = [&parts](const char* part) {
        return parts.contains(ChangeFollower::kEverything) || parts.contains(QLatin1String(part));
    };
    guarded(
        [&] {
            const Gateway::StoreCopy storeCopy(gateway_);
            if (hit(changed::kRights)) {
                LoadRights(gateway_, actions_, console_);
                Q_EMIT rightsLoaded();
            }
            if (hit(changed::kOptions)) {
                const ToptClientType before = clientOptions_;
                LoadOptions(gateway_, options_, clientOptions_);
                // Most stored values are no client option (a logon stores its note, say).
                if (clientOptions_ != before) {
                    loaders_.pushClientOptions();
                }
            }
            if (hit(changed::kGoods)) {
                loaders_.loadGoods();
            }
            if (hit(changed::kMappings)) {
                loaders_.loadMappings();
            }
            if (hit(changed::kComputers)) {
                loaders_.loadComputers();
            }
            if (hit(changed::kTariffs)) {
                loaders_.loadTariffs();
            }
            if (hit(changed::kAccounts)) {
                loaders_.loadAccounts();
            }
            // Sessions reload after computers or tariffs, once even when both are hit.
            if (hit(changed::kComputers) || hit(changed::kTariffs)) {
                actions_.RunAction(Action::evLoadSessions);
            }
            // The list is redrawn after every batch, even when no known part was hit.
            actions_.RunAction(Action::evRedrawComps);
        },
        FailureShown::Event);
}

void ZKServerCore::showLastLogonNote() {
    const QString key = QStringLiteral("LastLogon") + user_;
    const QString note = gateway_.ReadStoreValue(key, QString());
    if (!note.isEmpty()) {
        console_.Add(kIconAction, kPriorityInfo, note);
    }
    // Overwritten after it is shown, so the next logon of this login sees this logon's line,
    // stamped with server time.
    gateway_.WriteStoreValue(key, Translate("LastLogin") + u' ' + user_ + QStringLiteral(" = ") +
                                      FormatProcDateTime(gateway_.ServerNow()));
}

void ZKServerCore::showFirstLogonNotices() {
    showNoticeOnce(Action::fnRemoteControl, store::kDontShowManagerFirstLogon,
                   "EventMonitorModeOn");
    showNoticeOnce(Action::fnBossOptions, store::kDontShowManagerEmptyPassword,
                   "EventEmptyPassword");
}

void ZKServerCore::showNoticeOnce(Action right, const store::Key<bool>& shownKey,
                                  const char* textKey) {
    Store values(gateway_);
    // Nothing happens without a window, without the right, or once the flag is set.
    if (!ui_ || !actions_.ActionAllowed(right) || values.read(shownKey)) {
        return;
    }
    // Only a true answer stores the flag; any other answer shows the notice again at the next
    // logon.
    if (ui_->showNotice(Translate(textKey), true, false)) {
        values.write(shownKey, true);
    }
}

void ZKServerCore::onLogout() {
    // Cleared first so tick and change following stop before anything is taken down.
    loggedOnAndLoaded_ = false;
    if (!isManager_) {
        loaders_.stopTrafficControl();
    }
    loaders_.freePrinterScanner();
    // The log-off must finish even when its log line cannot be written.
    guarded([this] { console_.Add(kIconAction, kPriorityAction, Translate("LogoutOk")); });
    gateway_.closeConnection();
    changeFollower_.forget();
    profile_.ClearProfile();
    loaders_.freeComputersAndTariffs();
    actions_.RunAction(Action::evRedrawComps);
    actions_.RevokeAllActions();
    if (ui_) {
        ui_->setWindowTitle(QString::fromLatin1(kAppTitle));
    }
    actions_.SetActionEnabled(Action::evLogon, true);
    actions_.SetActionEnabled(Action::evLogout, false);
    loaders_.deleteReportFiles();
    loaders_.updateEndpoint();
    // The connection is released last, after the endpoint update that follows the close.
    gateway_.releaseConnection();
    // Reset so that a later logon without a logon-info row starts as a non-manager.
    isManager_ = false;
}

void ZKServerCore::onExit() {
    // Logging off first releases traffic control, the printer scanner and the connection before
    // the window quits.
    onLogout();
    if (ui_) {
        ui_->quitApplication();
    }
}

void ZKServerCore::onConnectionLost() {
    if (ui_) {
        // The tick is paused while the modal box is open and resumed before the exit action.
        ui_->setTickRunning(false);
        ui_->showError(QStringLiteral("Zelkar Error"), Translate("msgBaseConnectLost"));
        ui_->setTickRunning(true);
    }
    actions_.RunAction(Action::evExit);
}

void ZKServerCore::tick() {
    if (!loggedOnAndLoaded_) {
        return;
    }
    gateway_.noticeLoss();
    // Read again because, when checking the connection ends in the exit action, onLogout has
    // cleared the flag and nothing below may run.
    if (!loggedOnAndLoaded_) {
        return;
    }
    if (!isManager_) {
        // A mark the tick needs no answer of: the window's thread does not wait for it.
        gateway_.worker().post(
            ProcCall(QStringLiteral("UnControlClubTimer"))
                .dateTime(QStringLiteral("now"), gateway_.ServerNow()),
            [](const ResultSet&) {},
            [this](const DbError& error) { showFailure(error, FailureShown::Event); });
    } else {
        // A manager desk reads the state instead of posting the timer call; the steps below run
        // for both.
        tickSteps_.readUncontrolState();
    }
    tickSteps_.notifyClients();
    tickSteps_.warnFiveMinutes();
    tickSteps_.autoKillTasks();
    if (!isManager_) {
        // Printer scanning and authorization expiry run only for non-managers, like traffic
        // control.
        tickSteps_.scanPrinters();
        tickSteps_.expireAuthorizations();
    }
    // The list is drawn once a tick: when the sessions' rows come, or at once without them.
    if (!tickSteps_.reloadSessions()) {
        actions_.RunAction(Action::evRedrawComps);
    }
}

void ZKServerCore::fatalInconsistency(const QString& event) {
    // The event is logged before the modal notice, then the program exits.
    console_.Add(kIconError, kPriorityDetail, event);
    if (ui_) {
        ui_->showNotice(Translate("HighCryticalError"), false, false);
    }
    actions_.RunAction(Action::evExit);
}

void ZKServerCore::toggleTechInfo() {
    // Flips the flag, updates the window through the signal, then stores it under the login.
    profile_.bShowTechCompsInfo = !profile_.bShowTechCompsInfo;
    profile_.ApplyProfile();
    profile_.SaveProfile(gateway_, user_);
}

void ZKServerCore::resetServerClock() {
    // Only the clock update matters here; the manager flag is discarded, and with no row the clock
    // is left as it was.
    LoadLogonInfo(gateway_);
}

void ZKServerCore::switchLanguage(Language language) {
    languageTable().setLanguage(language);
    // The language is kept in the registry as its integer value under "Lng".
    registry_.RegWriteInteger(QStringLiteral("Lng"), int(language));
    Q_EMIT languageSwitched();
}

}  // namespace zk
