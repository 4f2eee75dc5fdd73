/*
 * Registers the window's session commands as handlers in the core's action table and wires four
 * menu items directly. Most handlers check the right and the selection through allowed(). They
 * then open a modal dialog on the first selected computer and, on OK, pass the result to
 * SessionCommands. withDialog factors out that pattern for dialogs built from the core, the club
 * and a computer id. Commands sent straight to club computers go through sendToSelected and
 * ClientLink, and every handler reads the window's selection at the moment it runs.
 */
#include "console/SessionActions.h"

#include "base/zkcommon.h"
#include "club/TClub.h"
#include "commands/SessionCommands.h"
#include "console/SidelineSaleModel.h"
#include "console/frmCompAdd.h"
#include "console/frmCompManualPrint.h"
#include "console/frmCompStart.h"
#include "console/frmCompStop.h"
#include "console/frmMain.h"
#include "console/frmRemontLong.h"
#include "console/frmSideline.h"
#include "core/ZKServerCore.h"
#include "lang/ZKlangutils.h"
#include "link/ClientLink.h"
#include "protocol/Wire.h"

#include <QAction>

namespace zk {

SessionActions::SessionActions(ZKServerCore& core, TClub& club, ClientLink& link,
                               SessionCommands& commands, TformMain& window)
    : QObject(&window),
      core_(core),
      club_(club),
      link_(link),
      commands_(commands),
      window_(window) {
    ActionTable& actions = core_.actions();
    actions.setHandler(Action::fnCompStart, [this] {
        if (!allowed(Action::fnCompStart)) {
            return;
        }
        // first() cannot hit an empty selection here, because allowed() has already refused one.
        TformCompStart dialog(core_, club_, window_.selection().first(), &window_);
        if (dialog.exec() == QDialog::Accepted) {
            commands_.start(dialog.pending());
        }
    });
    actions.setHandler(Action::fnCompStop, [this] {
        if (!allowed(Action::fnCompStop)) {
            return;
        }
        TComputer& computer = club_.ComputersGetIndex(window_.selection().first());
        TformCompStop dialog(core_, club_, computer.id, &window_);
        if (dialog.exec() == QDialog::Accepted) {
            // The computer is looked up again by id after the dialog closes, so the stop acts on
            // the club's entry as it stands then.
            commands_.stop(club_.ComputersGetIndex(computer.id));
        }
    });
    actions.setHandler(Action::fnCompAdd, [this] {
        withDialog<TformCompAdd>(Action::fnCompAdd, [this](TformCompAdd& d, TComputer& c) {
            commands_.addMoney(c, d.sum());
        });
    });
    actions.setHandler(Action::fnManualPrint, [this] {
        withDialog<TformCompManualPrint>(
            Action::fnManualPrint,
            [this](TformCompManualPrint& d, TComputer& c) { commands_.manualPrint(c, d.pages()); });
    });
    actions.setHandler(Action::fnCompMove, [this] {
        if (!allowed(Action::fnCompMove)) {
            return;
        }
        // With one computer selected, only the move help is shown. A move takes the first two
        // selected ids as source and target, and any further ids are ignored.
        if (window_.selection().size() == 1) {
            if (ServerUi* ui = core_.ui()) {
                ui->showNotice(Translate(QStringLiteral("hlpMoveComp")), false, false);
            }
            return;
        }
        commands_.move(window_.selection()[0], window_.selection()[1]);
    });
    actions.setHandler(Action::fnRemont1, [this] {
        if (allowed(Action::fnRemont1)) {
            commands_.freeMinute(first());
        }
    });
    actions.setHandler(Action::fnRemontLong, [this] {
        if (!allowed(Action::fnRemontLong)) {
            return;
        }
        TformRemontLong dialog(ComputerDisplayName(first()), &window_);
        if (dialog.exec() == QDialog::Accepted) {
            commands_.longRepair(first(), dialog.reason());
        }
    });
    actions.setHandler(Action::fnSideline, [this] { sellGoods(); });
    actions.setHandler(Action::fnClearStatistics, [this] {
        // Clearing statistics checks only the right, not the manager flag or the selection.
        if (core_.actions().ActionAllowed(Action::fnClearStatistics)) {
            clearStatistics();
        }
    });
    // bind looks a menu item up by object name, skips any item the window lacks, and runs its work
    // through core_.guarded.
    const auto bind = [this](const char* item, std::function<void()> work) {
        if (auto* action = window_.findChild<QAction*>(QLatin1String(item))) {
            connect(action, &QAction::triggered, this, [this, work] { core_.guarded(work); });
        }
    };
    // Restart and shutdown reach only the first selected computer, while shell mode is sent to
    // every selected one.
    bind("mnuRestart", [this] { sendToSelected(wire::kRestart, true); });
    bind("mnuShutdown", [this] { sendToSelected(wire::kShutdown, true); });
    bind("mnuShellModeOn", [this] { shellMode(true); });
    bind("mnuShellModeOff", [this] { shellMode(false); });
}

TComputer& SessionActions::first() {
    return club_.ComputersGetIndex(window_.selection().first());
}

// The after callback receives the computer looked up again by id once the dialog has been
// accepted.
template <class Dialog, class After>
void SessionActions::withDialog(Action right, After after) {
    if (!allowed(right)) {
        return;
    }
    const int id = window_.selection().first();
    Dialog dialog(core_, club_, id, &window_);
    if (dialog.exec() == QDialog::Accepted) {
        after(dialog, club_.ComputersGetIndex(id));
    }
}

void SessionActions::sendToSelected(const QString& body, bool firstOnly) {
    // A manager's desk sends nothing to club computers.
    if (core_.isManager()) {
        return;
    }
    const QVector<int>& ids = window_.selection();
    // With firstOnly set, only i == 0 passes the loop condition. For example, three selected ids
    // produce exactly one send.
    for (int i = 0; i < ids.size() && (!firstOnly || i == 0); ++i) {
        link_.SendToClient(club_.ComputersGetIndex(ids[i]).ip, body);
    }
}

void SessionActions::shellMode(bool on) {
    if (!core_.actions().ActionAllowed(Action::fnShellMode)) {
        return;
    }
    // Only the "runpad" and "unknown" shell types send anything, with RunPad1/RunPad0 or 1/0 as
    // the value. Any other type makes both menu items do nothing.
    const QString& type = core_.clientOptions().sShellMode;
    if (type == QLatin1String("runpad")) {
        sendToSelected(wire::assign(wire::kShellMode) +
                           (on ? QStringLiteral("RunPad1") : QStringLiteral("RunPad0")),
                       false);
    } else if (type == QLatin1String("unknown")) {
        sendToSelected(wire::assign(wire::kShellMode) + (on ? u'1' : u'0'), false);
    }
}

void SessionActions::sellGoods() {
    ServerUi* ui = core_.ui();
    if (!ui || core_.isManager() || !core_.actions().ActionAllowed(Action::fnSideline)) {
        return;
    }
    // A sale refused because the goods changed meanwhile opens the dialog again on the
    // catalogue as it is now, after the reason.
    for (;;) {
        // The model is rebuilt on every pass from core_.sideline().items(), so the reopened dialog
        // lists the catalogue as it is read now.
        SidelineSaleModel model(core_.sideline().items(), core_.options().Currency);
        TformSideline dialog(model, *ui, &window_);
        if (dialog.exec() != QDialog::Accepted) {
            return;
        }
        try {
            model.sell(core_.gateway(), core_.sideline(), core_.console());
            return;
        } catch (const DbError& error) {
            if (!error.changedSinceRead()) {
                throw;
            }
            core_.showFailure(error);
        }
    }
}

void SessionActions::clearStatistics() {
    ServerUi* ui = core_.ui();
    const QString warning = Translate(QStringLiteral("Warning"));
    // The statistics are cleared only when a UI exists and both confirmations are answered Yes.
    // Because of short-circuiting, a No to the first question skips the second.
    if (!ui || !ui->askYesNo(warning, Translate(QStringLiteral("ClearStatAffirmation"))) ||
        !ui->askYesNo(warning + QStringLiteral("!!"),
                      Translate(QStringLiteral("ClearStatAffirmation2")))) {
        return;
    }
    commands_.clearStatistics();
}

// Refuses on a manager's desk, without the right, or with no computer selected. Handlers that then
// use first() or the selection rely on this last condition.
bool SessionActions::allowed(Action right) const {
    return !core_.isManager() && core_.actions().ActionAllowed(right) &&
           !window_.selection().isEmpty();
}

}  // namespace zk
