#include "SessionActions.h"

#include "ClientLink.h"
#include "TClub.h"
#include "ZKServerCore.h"
#include "ZKlangutils.h"
#include "frmCompAdd.h"
#include "frmCompManualPrint.h"
#include "frmCompStart.h"
#include "frmCompStop.h"
#include "frmMain.h"
#include "frmRemontLong.h"
#include "zkcommon.h"

#include <QAction>

namespace zk {

SessionActions::SessionActions(ZKServerCore& core, TClub& club, ClientLink& link, TformMain& window)
    : QObject(&window), core_(core), club_(club), link_(link), window_(window) {
    ActionTable& actions = core_.actions();
    actions.setHandler(Action::fnCompStart, [this] {
        if (!allowed(Action::fnCompStart)) {
            return;
        }
        TformCompStart dialog(core_, club_, window_.selection().first(), &window_);
        if (dialog.exec() == QDialog::Accepted) {
            startSession(dialog.pending());
        }
    });
    actions.setHandler(Action::fnCompStop, [this] {
        if (!allowed(Action::fnCompStop)) {
            return;
        }
        TComputer& computer = club_.ComputersGetIndex(window_.selection().first());
        TformCompStop dialog(core_, club_, computer.id, &window_);
        if (dialog.exec() == QDialog::Accepted) {
            stopSession(club_.ComputersGetIndex(computer.id));
        }
    });
    actions.setHandler(Action::fnCompAdd, [this] {
        withDialog<TformCompAdd>(Action::fnCompAdd,
                                 [this](TformCompAdd& d, TComputer& c) { addMoney(c, d.sum()); });
    });
    actions.setHandler(Action::fnManualPrint, [this] {
        withDialog<TformCompManualPrint>(
            Action::fnManualPrint,
            [this](TformCompManualPrint& d, TComputer& c) { manualPrint(c, d.pages()); });
    });
    actions.setHandler(Action::fnCompMove, [this] {
        if (!allowed(Action::fnCompMove)) {
            return;
        }
        if (window_.selection().size() == 1) {
            if (ServerUi* ui = core_.ui()) {
                ui->showNotice(Translate(QStringLiteral("hlpMoveComp")), false, false);
            }
            return;
        }
        move(window_.selection()[0], window_.selection()[1]);
    });
    actions.setHandler(Action::fnRemont1, [this] {
        if (allowed(Action::fnRemont1)) {
            freeMinute(first());
        }
    });
    actions.setHandler(Action::fnRemontLong, [this] {
        if (!allowed(Action::fnRemontLong)) {
            return;
        }
        TformRemontLong dialog(ComputerDisplayName(first()), &window_);
        if (dialog.exec() == QDialog::Accepted) {
            longRepair(first(), dialog.reason());
        }
    });
    actions.setHandler(Action::fnClearStatistics, [this] {
        if (core_.actions().ActionAllowed(Action::fnClearStatistics)) {
            clearStatistics();
        }
    });
    const auto bind = [this](const char* item, std::function<void()> work) {
        if (auto* action = window_.findChild<QAction*>(QLatin1String(item))) {
            connect(action, &QAction::triggered, this, [this, work] { core_.guarded(work); });
        }
    };
    bind("mnuRestart", [this] { sendToSelected(QStringLiteral("restart"), true); });
    bind("mnuShutdown", [this] { sendToSelected(QStringLiteral("shutdown"), true); });
    bind("mnuShellModeOn", [this] { shellMode(true); });
    bind("mnuShellModeOff", [this] { shellMode(false); });
}

TComputer& SessionActions::first() {
    return club_.ComputersGetIndex(window_.selection().first());
}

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

void SessionActions::addMoney(TComputer& computer, double sum) {
    if (!computer.session || core_.isManager()) {
        return;
    }
    club_.AddMoney(computer, sum);
    core_.console().Add(
        kIconAction, kPriorityAction,
        Translate(QStringLiteral("AddComp")) + u' ' + ComputerDisplayName(computer) +
            QStringLiteral(" >> ") + FormatProcDateTime(core_.gateway().ServerNow()) +
            QStringLiteral(" / ") + moneyText(sum) + u' ' + core_.options().Currency);
    core_.actions().RunAction(Action::evLoadSessions);
    core_.actions().RunAction(Action::evRedrawComps);
}

void SessionActions::manualPrint(TComputer& computer, int pages) {
    if (!computer.session || core_.isManager()) {
        return;
    }
    core_.console().Add(kIconPrinting, kPriorityInfo,
                        FormatProcDateTime(core_.gateway().ServerNow()) + QStringLiteral(" > ") +
                            Translate(QStringLiteral("Computer")) + u' ' +
                            ComputerDisplayName(computer) + QStringLiteral(" > ") +
                            Translate(QStringLiteral("Printed")) + u' ' + QString::number(pages) +
                            u' ' + Translate(QStringLiteral("lblPages")));
    club_.AddPrinted(computer, pages);
    core_.actions().RunAction(Action::evLoadSessions);
    core_.actions().RunAction(Action::evRedrawComps);
}

void SessionActions::move(int idA, int idB) {
    TComputer& a = club_.ComputersGetIndex(idA);
    TComputer& b = club_.ComputersGetIndex(idB);
    for (TComputer* c : {&a, &b}) {
        if (c->busy) {
            link_.playSound(*c, QStringLiteral("movetoothercomp"));
        }
    }
    if (!core_.isManager()) {
        club_.MoveSessions(idA, idB);
    }
    std::swap(a.auth, b.auth);
    core_.actions().RunAction(Action::evLoadSessions);
    core_.actions().RunAction(Action::evRedrawComps);
    link_.NotifyClients();
    core_.console().Add(kIconAction, kPriorityInfo,
                        FormatProcDateTime(core_.gateway().ServerNow()) + u' ' +
                            Translate(QStringLiteral("MoveComp")) + u' ' + ComputerDisplayName(a) +
                            QStringLiteral("<->") + ComputerDisplayName(b));
}

void SessionActions::startRepair(TComputer& computer, double minutes, const QString& description,
                                 const char* eventKey) {
    TSession s;
    s.idComp = computer.id;
    s.start = s.started = core_.gateway().ServerNow();
    s.stop = s.start + minutes * TDateTime::kMinute;
    s.description = description;
    core_.console().Add(kIconAction, kPriorityAction,
                        Translate(eventKey) + QStringLiteral(" >> ") +
                            ComputerDisplayName(computer) + u' ' +
                            FormatProcDateTime(core_.gateway().ServerNow()));
    club_.StartSession(s);
    window_.UpdateSelectionActions();
    afterChange();
}

void SessionActions::freeMinute(TComputer& computer) {
    startRepair(computer, 1, QString(), "GoRemont1");
}

void SessionActions::longRepair(TComputer& computer, const QString& reason) {
    startRepair(computer, core_.options().MinutsForLongRepair, SanitizeText(reason),
                "GoRemontLong");
}

void SessionActions::sendToSelected(const QString& body, bool firstOnly) {
    if (core_.isManager()) {
        return;
    }
    const QVector<int>& ids = window_.selection();
    for (int i = 0; i < ids.size() && (!firstOnly || i == 0); ++i) {
        link_.SendToClient(club_.ComputersGetIndex(ids[i]).ip, body);
    }
}

void SessionActions::shellMode(bool on) {
    if (!core_.actions().ActionAllowed(Action::fnShellMode)) {
        return;
    }
    const QString& type = core_.clientOptions().sShellMode;
    if (type == QLatin1String("runpad")) {
        sendToSelected(
            on ? QStringLiteral("shellmode=RunPad1") : QStringLiteral("shellmode=RunPad0"), false);
    } else if (type == QLatin1String("unknown")) {
        sendToSelected(on ? QStringLiteral("shellmode=1") : QStringLiteral("shellmode=0"), false);
    }
}

void SessionActions::clearStatistics() {
    ServerUi* ui = core_.ui();
    const QString warning = Translate(QStringLiteral("Warning"));
    if (!ui || !ui->askYesNo(warning, Translate(QStringLiteral("ClearStatAffirmation"))) ||
        !ui->askYesNo(warning + QStringLiteral("!!"),
                      Translate(QStringLiteral("ClearStatAffirmation2")))) {
        return;
    }
    core_.gateway().ExecProc(ProcCall(QStringLiteral("ClearStatistics")));
    core_.console().Add(kIconAction, kPriorityAudit,
                        Translate(QStringLiteral("ClearedStats")) + u' ' + core_.userName());
}

bool SessionActions::allowed(Action right) const {
    return !core_.isManager() && core_.actions().ActionAllowed(right) &&
           !window_.selection().isEmpty();
}

void SessionActions::afterChange() {
    core_.actions().RunAction(Action::evLoadSessions);
    core_.actions().RunAction(Action::evRedrawComps);
    window_.UpdateSelectionActions();
    link_.NotifyClients();
}

void SessionActions::startSession(TSession pending) {
    const TComputer& computer = club_.ComputersGetIndex(pending.idComp);
    pending.started = pending.start;
    club_.SessionFill(pending, computer.vip);
    core_.console().Add(
        kIconAction, kPriorityAction,
        Translate(QStringLiteral("ActionStart")) + u' ' + club_.LogDescription(computer, pending));
    club_.StartSession(pending);
    afterChange();
}

void SessionActions::stopSession(TComputer& computer) {
    if (!computer.session) {
        return;
    }
    const SessionMoney money = club_.money(computer);
    core_.console().Add(
        kIconAction, kPriorityAction,
        Translate(QStringLiteral("ActionStop")) + u' ' + club_.StopDescription(computer, money));
    link_.playSound(computer, computer.session->isPostpay() ? QStringLiteral("maxpostpay")
                                                            : QStringLiteral("stopprepay"));
    club_.StopSession(computer);
    const TTarif* tariff = club_.tariffs().byId(computer.session->idTarif);
    if (!core_.isManager() && core_.options().trafficControl && tariff && tariff->internet == 1) {
        club_.hooks().blockInternet(computer.ip);
    }
    computer.session.reset();
    computer.busy = false;
    computer.killPending = true;
    computer.sessionEnd = core_.gateway().ServerNow();
    afterChange();
}

}  // namespace zk
