/*
 * Carries out the operator's session commands: each finds or builds the session, writes it through
 * TClub, adds a line to the event list and tells the club computer by sound or message. Start,
 * stop and the two repair commands end in afterChange, which reloads and redraws, notifies the
 * clients and emits sessionsChanged. addMoney and manualPrint only reload, and move does its own
 * reload and notify. Adding money and printing are skipped for a manager, and so is the database
 * half of a move; clearStatistics never reloads.
 */
#include "commands/SessionCommands.h"

#include "base/ValueText.h"
#include "base/zkcommon.h"
#include "club/TClub.h"
#include "core/ZKServerCore.h"
#include "lang/ZKlangutils.h"
#include "link/ClientLink.h"
#include "protocol/Wire.h"

namespace zk {

SessionCommands::SessionCommands(ZKServerCore& core, TClub& club, ClientLink& link, QObject* parent)
    : QObject(parent), core_(core), club_(club), link_(link) {}

// The redraw runs after the load, so the computers are drawn from the sessions just read.
void SessionCommands::reload() {
    core_.actions().RunAction(Action::evLoadSessions);
    core_.actions().RunAction(Action::evRedrawComps);
}

void SessionCommands::afterChange() {
    reload();
    link_.NotifyClients();
    Q_EMIT sessionsChanged();
}

// The session comes by value. Its started is set to the start of its part, and SessionFill
// completes it with the computer's VIP flag before the event line describes it and StartSession
// writes it.
void SessionCommands::start(TSession pending) {
    const TComputer& computer = club_.ComputersGetIndex(pending.idComp);
    pending.started = pending.start;
    club_.SessionFill(pending, computer.vip);
    core_.console().Add(kIconAction, kPriorityAction,
                        Translate("ActionStart") + u' ' + club_.LogDescription(computer, pending));
    club_.StartSession(pending);
    afterChange();
}

void SessionCommands::stop(TComputer& computer) {
    // A computer with no session is ignored.
    if (!computer.session) {
        return;
    }
    // The money, the description and the post-pay test all read the session before StopSession,
    // which frees the computer and its session with it.
    const SessionMoney money = club_.money(computer);
    core_.console().Add(kIconAction, kPriorityAction,
                        Translate("ActionStop") + u' ' + club_.StopDescription(computer, money));
    link_.playSound(
        computer, computer.session->isPostpay() ? wire::kSoundMaxPostpay : wire::kSoundStopPrepay);
    club_.StopSession(computer);
    afterChange();
}

void SessionCommands::addMoney(TComputer& computer, double sum) {
    // Without a session, or for a manager, nothing is written or logged.
    if (!computer.session || core_.isManager()) {
        return;
    }
    club_.AddMoney(computer, sum);
    core_.console().Add(
        kIconAction, kPriorityAction,
        Translate("AddComp") + u' ' + ComputerDisplayName(computer) + QStringLiteral(" >> ") +
            FormatProcDateTime(core_.gateway().ServerNow()) + QStringLiteral(" / ") +
            moneyText(sum) + u' ' + core_.options().Currency);
    // Only a reload follows, not afterChange. sendSessionLeft is sent after that reload.
    reload();
    link_.sendSessionLeft(computer);
}

void SessionCommands::manualPrint(TComputer& computer, int pages) {
    if (!computer.session || core_.isManager()) {
        return;
    }
    core_.console().Add(kIconPrinting, kPriorityInfo,
                        FormatProcDateTime(core_.gateway().ServerNow()) + QStringLiteral(" > ") +
                            Translate("Computer") + u' ' + ComputerDisplayName(computer) +
                            QStringLiteral(" > ") + Translate("Printed") + u' ' +
                            QString::number(pages) + u' ' + Translate("lblPages"));
    club_.AddPrinted(computer, pages);
    reload();
}

void SessionCommands::move(int idA, int idB) {
    // Both lookups run before any sound, so an unknown id ends the work through the fatal lookup
    // with nothing half done.
    TComputer& a = club_.ComputersGetIndex(idA);
    TComputer& b = club_.ComputersGetIndex(idB);
    for (TComputer* c : {&a, &b}) {
        if (c->busy) {
            link_.playSound(*c, wire::kSoundMoveToOtherComp);
        }
    }
    if (!core_.isManager()) {
        club_.MoveSessions(idA, idB);
    }
    // The logon screens change places in memory even when a manager's move wrote no sessions.
    std::swap(a.auth, b.auth);
    reload();
    link_.NotifyClients();
    core_.console().Add(kIconAction, kPriorityInfo,
                        FormatProcDateTime(core_.gateway().ServerNow()) + u' ' +
                            Translate("MoveComp") + u' ' + ComputerDisplayName(a) +
                            QStringLiteral("<->") + ComputerDisplayName(b));
    Q_EMIT sessionsChanged();
}

// Builds a repair session: idTarif stays 0, so isRepair holds, and SessionFill is never called.
// For freeMinute, minutes is 1, so stop is the server's now plus one kMinute.
void SessionCommands::startRepair(TComputer& computer, double minutes, const QString& description,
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
    afterChange();
}

void SessionCommands::freeMinute(TComputer& computer) {
    startRepair(computer, 1, QString(), "GoRemont1");
}

void SessionCommands::longRepair(TComputer& computer, const QString& reason) {
    startRepair(computer, core_.options().MinutsForLongRepair, SanitizeText(reason),
                "GoRemontLong");
}

// Runs the ClearStatistics procedure and writes the user's name to the audit list; the sessions
// are not reloaded.
void SessionCommands::clearStatistics() {
    core_.gateway().ExecProc(ProcCall(QStringLiteral("ClearStatistics")));
    core_.console().Add(kIconAction, kPriorityAudit,
                        Translate("ClearedStats") + u' ' + core_.userName());
}

}  // namespace zk
