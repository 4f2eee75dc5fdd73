/*
 * Wires the link's menu commands and the task lists the club computers send. Each list waits in
 * waitingTasks_, one per computer, and a single-shot timer opens the modal kill dialog for the
 * oldest list after the receive handler has returned. Once the dialog closes, the chosen kill goes
 * to that computer if it still exists, and the timer restarts while lists still wait. Menu items
 * run their work through core_.guarded, and the two kill items do nothing for a manager or an
 * empty selection.
 */
#include "console/LinkActions.h"

#include "club/TClub.h"
#include "console/frmMain.h"
#include "core/ZKServerCore.h"
#include "link/ClientAuthorization.h"
#include "link/ClientLink.h"
#include "link/TaskKilling.h"
#include "link/frmRemoteManage.h"
#include "link/frmTasksKill.h"

#include <QAction>

#include <algorithm>

namespace zk {

LinkActions::LinkActions(ZKServerCore& core, TClub& club, ClientLink& link, TaskKilling& killing,
                         ClientAuthorization& authorization, TformMain& window,
                         Messenger& messenger)
    : QObject(&window),
      core_(core),
      club_(club),
      killing_(killing),
      window_(window),
      tasksDialog_(new TformTasksKill(killing, messenger, &window)) {
    tmrShowFormKillTasks_.setObjectName(QStringLiteral("tmrShowFormKillTasks"));
    tmrShowFormKillTasks_.setSingleShot(true);
    tmrShowFormKillTasks_.setInterval(20);
    // The dialog is modal; it must not open from inside the receive handler.
    connect(&tmrShowFormKillTasks_, &QTimer::timeout, this, &LinkActions::showTasks);
    connect(&link, &ClientLink::tasksListReceived, this, [this](int computer, const QString& list) {
        // The signal gives an index, but the queue keeps the id, and showTasks finds the computer
        // again by that id.
        const int id = club_.computers().at(computer).id;
        const auto same = std::find_if(waitingTasks_.begin(), waitingTasks_.end(),
                                       [id](const ReportedTasks& r) { return r.computerId == id; });
        // A newer list from a computer already waiting replaces its old list and keeps its place.
        // The timer restarts each time, so a burst of lists opens the dialog once, 20 ms after the
        // last one.
        if (same != waitingTasks_.end()) {
            same->list = list;
        } else {
            waitingTasks_.append({id, list});
        }
        tmrShowFormKillTasks_.start();
    });
    core_.actions().setHandler(Action::fnRemoteClientsManage, [this, &link] {
        // Whether the action is allowed is checked again each time the handler runs, before the
        // dialog is built.
        if (core_.actions().ActionAllowed(Action::fnRemoteClientsManage)) {
            TformRemoteManage dialog(core_, club_, link, &window_);
            dialog.exec();
        }
    });
    const auto bind = [this](const char* item, std::function<void()> work) {
        connect(window_.findChild<QAction*>(QLatin1String(item)), &QAction::triggered, this,
                [this, work] { core_.guarded(work); });
    };
    // The kill items act only on the first selected computer.
    const auto first = [this]() -> const TComputer* {
        return window_.selection().isEmpty() || core_.isManager()
                   ? nullptr
                   : &club_.ComputersGetIndex(window_.selection().first());
    };
    bind("mnuKillTask", [this, first] {
        if (const TComputer* c = first()) {
            killing_.requestTasks(*c);
        }
    });
    bind("mnuKillTasksTemplate", [this, first] {
        if (const TComputer* c = first()) {
            killing_.killTemplate(*c);
        }
    });
    bind("mnuAllowAuthorization",
         [this, &authorization] { authorization.allowLogon(window_.selection()); });
}

void LinkActions::showTasks() {
    // The kills of an open dialog go to the computer it shows; a newer list must not replace
    // what the operator is choosing from.
    if (tasksDialog_->isVisible() || waitingTasks_.isEmpty()) {
        return;
    }
    const ReportedTasks shown = waitingTasks_.takeFirst();
    const int index = club_.computers().indexOfId(shown.computerId);
    // A list whose computer has left the table is dropped without a dialog.
    if (index >= 0) {
        tasksDialog_->setTasks(ComputerDisplayName(club_.computers().at(index)), shown.list);
        const int result = tasksDialog_->exec();
        // The computer is looked up again after exec, because the table may have changed while the
        // modal dialog was open. Any result other than Accepted or KillTemplate kills nothing.
        core_.guarded([&] {
            const int now = club_.computers().indexOfId(shown.computerId);
            if (now < 0) {
                return;
            }
            const TComputer& computer = club_.computers().at(now);
            if (result == QDialog::Accepted) {
                killing_.kill(computer, tasksDialog_->selectedTasks());
            } else if (result == TformTasksKill::KillTemplate) {
                killing_.killTemplate(computer);
            }
        });
    }
    // Reached also after a dropped list, so the next waiting list still gets its turn.
    if (!waitingTasks_.isEmpty()) {
        tmrShowFormKillTasks_.start();
    }
}

}  // namespace zk
