#include "SessionActions.h"

#include "ClientLink.h"
#include "TClub.h"
#include "ZKServerCore.h"
#include "ZKlangutils.h"
#include "frmCompStart.h"
#include "frmCompStop.h"
#include "frmMain.h"

namespace zk {

SessionActions::SessionActions(ZKServerCore& core, TClub& club, ClientLink& link, TformMain& window)
    : QObject(&window), core_(core), club_(club), link_(link), window_(window) {
    ActionTable& actions = core_.actions();
    actions.setHandler(QStringLiteral("fnCompStart"), [this] {
        if (!allowed("fnCompStart")) {
            return;
        }
        TformCompStart dialog(core_, club_, window_.selection().first(), &window_);
        if (dialog.exec() == QDialog::Accepted) {
            startSession(dialog.pending());
        }
    });
    actions.setHandler(QStringLiteral("fnCompStop"), [this] {
        if (!allowed("fnCompStop")) {
            return;
        }
        TComputer& computer = club_.ComputersGetIndex(window_.selection().first());
        TformCompStop dialog(core_, club_, computer.id, &window_);
        if (dialog.exec() == QDialog::Accepted) {
            stopSession(club_.ComputersGetIndex(computer.id));
        }
    });
}

bool SessionActions::allowed(const char* right) const {
    return !core_.isManager() && core_.actions().ActionAllowed(QLatin1String(right)) &&
           !window_.selection().isEmpty();
}

void SessionActions::afterChange() {
    core_.actions().RunAction(QStringLiteral("evLoadSessions"));
    core_.actions().RunAction(QStringLiteral("evRedrawComps"));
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
    if (!core_.isManager() && core_.options().trafficControl && tariff && tariff->internet == 1 &&
        club_.hooks().blockInternet) {
        club_.hooks().blockInternet(computer.ip);
    }
    computer.session.reset();
    computer.busy = false;
    computer.killPending = true;
    computer.sessionEnd = core_.gateway().ServerNow();
    afterChange();
}

}  // namespace zk
