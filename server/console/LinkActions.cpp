#include "LinkActions.h"

#include "ClientAuthorization.h"
#include "ClientLink.h"
#include "TClub.h"
#include "TaskKilling.h"
#include "ZKServerCore.h"
#include "frmMain.h"
#include "frmRemoteManage.h"
#include "frmTasksKill.h"

#include <QAction>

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
        tasksComputer_ = computer;
        tasksList_ = list;
        tmrShowFormKillTasks_.start();
    });
    core_.actions().setHandler(Action::fnRemoteClientsManage, [this, &link] {
        if (core_.actions().ActionAllowed(Action::fnRemoteClientsManage)) {
            TformRemoteManage dialog(core_, club_, link, &window_);
            dialog.exec();
        }
    });
    const auto bind = [this](const char* item, std::function<void()> work) {
        connect(window_.findChild<QAction*>(QLatin1String(item)), &QAction::triggered, this,
                [this, work] { core_.guarded(work); });
    };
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
    if (tasksComputer_ < 0 || tasksComputer_ >= club_.computers().count()) {
        return;
    }
    const TComputer& computer = club_.computers().at(tasksComputer_);
    tasksDialog_->setTasks(ComputerDisplayName(computer), tasksList_);
    const int result = tasksDialog_->exec();
    core_.guarded([&] {
        if (result == QDialog::Accepted) {
            killing_.kill(computer, tasksDialog_->selectedTasks());
        } else if (result == TformTasksKill::KillTemplate) {
            killing_.killTemplate(computer);
        }
    });
}

}  // namespace zk
