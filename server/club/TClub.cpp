/*
 * Keeps the club's computers and tariffs in step with the sessions in the database, and writes the
 * desk's own session changes back through stored procedures. The constructor fills the core's
 * logon loaders and tick steps, so computers and tariffs load at each logon. Sessions reload on
 * each tick through the database worker, or at once on evLoadSessions. applySessions marks each
 * computer named by a row as busy with that row, then hands computers that were busy and got no
 * row to stopEnded. soldTariffs_ keeps the tariff a running session was sold at across tariff
 * reloads. A server where writes() is false skips its session writes.
 */
#include "club/TClub.h"

#include "base/ValueText.h"
#include "core/FatalError.h"
#include "core/ZKServerCore.h"
#include "gateway/DbWorker.h"
#include "gateway/ProcCall.h"
#include "lang/ZKlangutils.h"
#include "protocol/Wire.h"
#include "tariffs/Discount.h"
#include "tariffs/TariffEngine.h"

#include <memory>

namespace zk {
namespace {

// Copies one SessionsSelect row, column by column, into a session for applySessions.
TSession sessionFromRow(const ResultSet& rows, int r) {
    TSession s;
    s.idComp = int(rows.integer(r, QStringLiteral("idComp")));
    s.idClients = int(rows.integer(r, QStringLiteral("idClients")));
    s.discount = int(rows.integer(r, QStringLiteral("discount")));
    s.idTarif = int(rows.integer(r, QStringLiteral("idTarif")));
    s.start = rows.dateTime(r, QStringLiteral("start"));
    s.stop = rows.dateTime(r, QStringLiteral("stop"));
    s.postpay = int(rows.integer(r, QStringLiteral("postpay")));
    s.payed = rows.number(r, QStringLiteral("payed"));
    s.description = rows.text(r, QStringLiteral("description"));
    s.printed = int(rows.integer(r, QStringLiteral("printed")));
    s.traffic = quint64(rows.integer(r, QStringLiteral("traffic")));
    s.summa = rows.number(r, QStringLiteral("summa"));
    s.started = rows.dateTime(r, QStringLiteral("started"));
    s.whole = int(rows.integer(r, QStringLiteral("whole")));
    s.minpenalty = int(rows.integer(r, QStringLiteral("minpenalty")));
    s.idSessionsAdd = int(rows.integer(r, QStringLiteral("idSessionsAdd")));
    s.idSessions = int(rows.integer(r, QStringLiteral("idSessions")));
    return s;
}

ProcCall sessionsSelect(const TDateTime& now) {
    return ProcCall(QStringLiteral("SessionsSelect")).dateTime(QStringLiteral("now"), now);
}

// In the background reload, this and the select are built with the same now, so the stop and the
// reload judge the same moment.
ProcCall stopOverdue(const TDateTime& now) {
    return ProcCall(QStringLiteral("SessionsStopOverdue")).dateTime(QStringLiteral("now"), now);
}

}  // namespace

// The constructor only fills hooks; nothing loads until the core runs its loaders and tick steps.
// keepSoldTariffs runs before LoadTarifs so that running sessions keep the tariffs about to be
// replaced.
TClub::TClub(ZKServerCore& core, QObject* parent) : QObject(parent), core_(core) {
    LogonLoaders& loaders = core_.loaders();
    loaders.loadComputers.fill(
        [this] { computers_.LoadComputers(core_.gateway(), core_.console()); });
    loaders.loadTariffs.fill([this] {
        keepSoldTariffs();
        tariffs_.LoadTarifs(core_.gateway(), core_.console());
    });
    loaders.freeComputersAndTariffs.fill([this] {
        computers_.FreeComputers();
        tariffs_.FreeTarifs();
        soldTariffs_.clear();
    });
    // On each tick the link state is read on the worker; a failure is shown as an event instead of
    // being thrown.
    core_.tickSteps().readUncontrolState.fill([this] {
        computers_.readLinkedState(core_.gateway(), core_.gateway().ServerNow(),
                                   [this](const DbError& error) {
                                       core_.showFailure(error, ZKServerCore::FailureShown::Event);
                                   });
    });
    core_.tickSteps().reloadSessions.fill([this] { return ReloadSessionsInBackground(); });
    core_.actions().setHandler(Action::evLoadSessions, [this] { ReloadSessions(); });
}

// Reports to the core and then throws, so a lookup that calls it never returns a bad reference.
// This is also why TarifsGetId may end without a return.
void TClub::fatal(const QString& event) {
    core_.fatalInconsistency(event);
    throw FatalError(event.toStdString());
}

TComputer& TClub::ComputersGetIndex(int id) {
    const int i = computers_.indexOfId(id);
    if (i < 0) {
        fatal(QStringLiteral("ComputersGetIndex: Lost id of computer"));
    }
    return computers_.at(i);
}

// A tariff kept for this session id comes first. Otherwise the current tariff is used, and a
// tariff that has gone is fatal.
const TTarif& TClub::sessionTariff(const TSession& session) {
    const auto kept = soldTariffs_.find(session.idSessions);
    return kept != soldTariffs_.end() ? kept->second : TarifsGetIndex(session.idTarif);
}

// Only sessions whose tariff is still in the current list are kept. try_emplace leaves an earlier
// kept copy untouched, so across several reloads a session keeps its first price.
void TClub::keepSoldTariffs() {
    for (int i = 0; i < computers_.count(); ++i) {
        const std::optional<TSession>& session = computers_.at(i).session;
        if (session && tariffs_.indexOfId(session->idTarif) >= 0) {
            soldTariffs_.try_emplace(session->idSessions, sessionTariff(*session));
        }
    }
}

const TTarif& TClub::TarifsGetIndex(int id) {
    const int i = tariffs_.indexOfId(id);
    if (i < 0) {
        fatal(QStringLiteral("TarifsGetIndex: Lost id of tarif"));
    }
    return tariffs_.at(i);
}

int TClub::TarifsGetId(const QString& name) {
    for (int i = 0; i < tariffs_.count(); ++i) {
        if (tariffs_.at(i).name == name) {
            return tariffs_.at(i).id;
        }
    }
    fatal(QStringLiteral("TarifsGetId: Lost name of tarif"));
}

// Unlike the id lookups, an unknown address is only logged; the caller must handle the -1.
int TClub::ComputersGetIndexByIp(const QString& address) {
    const int i = computers_.indexOfIp(address);
    if (i < 0) {
        core_.console().Add(kIconError, kPriorityDetail,
                            QStringLiteral("ComputersGetIndexByIp: unknown sender-ip!"));
    }
    return i;
}

bool TClub::writes() const {
    return !core_.isManager();
}

SessionMoney TClub::money(const TComputer& computer) {
    const TSession& s = *computer.session;
    return sessionMoney(s, sessionTariff(s), computer.vip, core_.options(),
                        core_.gateway().ServerNow());
}

// idClients 0 is a guest. Without an accountName hook, the account's number is shown instead.
QString TClub::clientName(const TSession& session) {
    if (session.idClients == 0) {
        return Translate("Guest");
    }
    return hooks_.accountName.filled() ? hooks_.accountName(session.idClients)
                                       : QString::number(session.idClients);
}

QString TClub::tariffTextOf(const TSession& session) {
    return tariffText(session, sessionTariff(session));
}

// Builds a line such as "name >> ( start - stop ) PrePay=10.00 / tariff / client". A postpaid
// session shows its trust limit instead of the money paid.
QString TClub::LogDescription(const TComputer& computer, const TSession& s) {
    QString text = ComputerDisplayName(computer) + QStringLiteral(" >> ( ") +
                   FormatProcDateTime(s.start) + QStringLiteral(" - ") +
                   FormatProcDateTime(s.stop) + QStringLiteral(" ) ");
    if (s.isPostpay()) {
        text += Translate("PostPay") + QStringLiteral(", ") + Translate("LimitTrust") +
                QStringLiteral(" = ") + moneyText(core_.options().MaximumTrustPostPay);
    } else {
        text += Translate("PrePay") + u'=' + moneyText(s.payed);
    }
    return text + QStringLiteral(" / ") + tariffTextOf(s) + QStringLiteral(" / ") + clientName(s);
}

// A balance of exactly 0, which sessionMoney snaps from near-zero values, adds neither the
// money-back nor the money-to-take text.
QString TClub::StopDescription(const TComputer& computer, const SessionMoney& m) {
    const TSession& s = *computer.session;
    QString text = ComputerDisplayName(computer) + QStringLiteral(" >> ") +
                   FormatProcDateTime(core_.gateway().ServerNow()) + QStringLiteral("  / ") +
                   tariffTextOf(s) + QStringLiteral(" / ") + clientName(s) + QStringLiteral(" / ");
    const QString currency = core_.options().Currency;
    if (m.balance > 0) {
        text +=
            Translate("CompStopActionMoneyBack") + u' ' + moneyText(m.balance) + u' ' + currency;
    } else if (m.balance < 0) {
        text +=
            Translate("CompStopActionMoneyGet") + u' ' + moneyText(-m.balance) + u' ' + currency;
    }
    return text;
}

// The same cap as sessionMoney uses, so the times shown match the money shown.
TDateTime TClub::billEnd(const TSession& session) {
    return std::min(core_.gateway().ServerNow(), session.stop);
}

// The time line counts from started, while the cost comes from the span after start. Pages are
// printed with up to 15 significant digits. A postpaid session gets no line for money paid.
QStringList TClub::billLines(const TComputer& c) {
    const TSession& s = *c.session;
    const SessionMoney m = money(c);
    const QString cur = u' ' + core_.options().Currency;
    QStringList lines;
    lines << Translate("frmCompStop1") + timeOfDayText(TDateTime{billEnd(s) - s.started}) +
                 QStringLiteral(" ) = ") + moneyText(m.timeCost) + cur;
    if (s.printed > 0) {
        lines << Translate("frmCompStop2") + QString::number(s.printed) +
                     Translate("frmCompStop3") + QString::number(m.printCost, 'g', 15) + cur;
    }
    if (s.traffic > 0) {
        lines << Translate("frmCompStop4") + trafficText(s.traffic, core_.options()) +
                     QStringLiteral(" ) = ") + moneyText(m.trafficCost) + cur;
    }
    lines << Translate("frmCompStop5") + moneyText(m.totalCost) + cur;
    if (!s.isPostpay()) {
        lines << Translate("frmCompStop6") + moneyText(s.payed) + cur;
    }
    return lines;
}

// A balance of zero is shown as money back.
QStringList TClub::infoLines(const TComputer& c) {
    const TSession& s = *c.session;
    const SessionMoney m = money(c);
    const QString cur = u' ' + core_.options().Currency;
    QStringList lines{Translate("Client") + QStringLiteral(": ") + clientName(s),
                      Translate("Tarif") + QStringLiteral(": ") + tariffTextOf(s),
                      Translate("Start") + QStringLiteral(": ") + timeOfDayText(s.start),
                      Translate("End") + QStringLiteral(": ") + timeOfDayText(billEnd(s))};
    lines << billLines(c);
    if (m.balance >= 0) {
        lines << Translate("CompStopActionMoneyBackClient") + QStringLiteral(": ") +
                     moneyText(m.balance) + cur;
    } else {
        lines << Translate("CompStopActionMoneyGetClient") + QStringLiteral(": ") +
                     moneyText(-m.balance) + cur;
    }
    return lines;
}

// Only money sessions get their stop recomputed from what they paid; other sessions keep the stop
// they have.
void TClub::SessionFill(TSession& session, bool vip) {
    if (session.isMoney()) {
        session.stop = computedStop(session, sessionTariff(session), vip, core_.options());
    }
}

// The database assigns idSessions and idSessionsAdd. With no row returned, the session keeps its
// ids, and an id that is not a number reads as 0. Both money fields are sent s.payed.
void TClub::StartSession(TSession& s) {
    if (!writes()) {
        return;
    }
    sessionsChangedHere();
    const ResultSet rows =
        core_.gateway().OpenQuery(ProcCall(QStringLiteral("SessionsGo"))
                                      .integer(QStringLiteral("idClients"), s.idClients)
                                      .integer(QStringLiteral("idComp"), s.idComp)
                                      .integer(QStringLiteral("idTarif"), s.idTarif)
                                      .integer(QStringLiteral("postpay"), s.postpay)
                                      .bigInteger(QStringLiteral("traffic"), qint64(s.traffic))
                                      .integer(QStringLiteral("printed"), s.printed)
                                      .money(QStringLiteral("payed"), s.payed)
                                      .text(QStringLiteral("descript"), s.description)
                                      .dateTime(QStringLiteral("start"), s.start)
                                      .dateTime(QStringLiteral("stop"), s.stop)
                                      .money(QStringLiteral("summa"), s.payed)
                                      .integer(QStringLiteral("whole"), s.whole)
                                      .integer(QStringLiteral("minpenalty"), s.minpenalty));
    if (!rows.isEmpty()) {
        s.idSessions = rows.text(0, QStringLiteral("idSessions")).toInt();
        s.idSessionsAdd = rows.text(0, QStringLiteral("idSessionsAdd")).toInt();
    }
}

// trafficUnsaved holds only this call's bytes, so SessionsUpdate adds a difference, not a total.
// printedUnsaved is zeroed so that earlier pages are not written twice.
void TClub::AddTraffic(TComputer& computer, quint64 bytes) {
    // Every internet session is asked on every tick; one that received nothing has nothing to
    // write.
    if (bytes == 0) {
        return;
    }
    TSession& s = *computer.session;
    s.traffic += bytes;
    s.trafficUnsaved = qint64(bytes);
    s.printedUnsaved = 0;
    SaveUsage(computer);
}

void TClub::AddPrinted(TComputer& computer, int pages) {
    TSession& s = *computer.session;
    s.printed += pages;
    s.printedUnsaved = pages;
    s.trafficUnsaved = 0;
    SaveUsage(computer);
}

// The pages count here and move the stop, but both differences sent are zero, so this call adds no
// pages in the database.
void TClub::NotePrinted(TComputer& computer, int pages) {
    TSession& s = *computer.session;
    s.printed += pages;
    s.printedUnsaved = 0;
    s.trafficUnsaved = 0;
    SaveUsage(computer);
}

// The stop is recomputed before it is written. The unsaved differences are cleared even when
// nothing is written, so they never pile up.
void TClub::SaveUsage(TComputer& computer) {
    sessionsChangedHere();
    TSession& s = *computer.session;
    SessionFill(s, computer.vip);
    if (writes()) {
        core_.gateway().ExecProc(ProcCall(QStringLiteral("SessionsUpdate"))
                                     .integer(QStringLiteral("idSessions"), s.idSessions)
                                     .bigInteger(QStringLiteral("traffic"), s.trafficUnsaved)
                                     .integer(QStringLiteral("printed"), s.printedUnsaved)
                                     .integer(QStringLiteral("idSessionsAdd"), s.idSessionsAdd)
                                     .dateTime(QStringLiteral("newstop"), s.stop));
    }
    s.trafficUnsaved = 0;
    s.printedUnsaved = 0;
}

// The stop is recomputed from the whole summa, new sum included and discount undone by
// MoneyBeforeDiscount. Only the added sum is sent.
void TClub::AddMoney(TComputer& computer, double sum) {
    if (!writes()) {
        return;
    }
    sessionsChangedHere();
    TSession& s = *computer.session;
    s.summa += sum;
    s.stop = s.start + TimeForMoney(sessionTariff(s), core_.options(), computer.vip,
                                    MoneyBeforeDiscount(s.summa, s.discount), s.start);
    core_.gateway().ExecProc(ProcCall(QStringLiteral("SessionsAddMoney"))
                                 .integer(QStringLiteral("idSessions"), s.idSessions)
                                 .integer(QStringLiteral("idSessionsAdd"), s.idSessionsAdd)
                                 .dateTime(QStringLiteral("newstop"), s.stop)
                                 .money(QStringLiteral("summa"), sum)
                                 .dateTime(QStringLiteral("moment"), core_.gateway().ServerNow()));
}

// infoLines are built before the stop is set to now. summa then comes from money(), which bills up
// to the earlier of now and that stop.
void TClub::StopSession(TComputer& computer) {
    sessionsChangedHere();
    // The computer keeps showing the bill of its last session: the one it is stopped with.
    computer.infoLines = infoLines(computer);
    if (writes()) {
        TSession& s = *computer.session;
        s.stop = core_.gateway().ServerNow();
        core_.gateway().ExecProc(ProcCall(QStringLiteral("SessionsStopIt"))
                                     .integer(QStringLiteral("idSessionsAdd"), s.idSessionsAdd)
                                     .dateTime(QStringLiteral("newstop"), s.stop)
                                     .money(QStringLiteral("summa"), money(computer).totalCost));
        // The tariff comes from the current list and may be missing; then the internet is not
        // blocked.
        const TTarif* tariff = tariffs_.byId(s.idTarif);
        if (core_.options().trafficControl && tariff && tariff->internet == 1) {
            hooks_.blockInternet(computer.ip);
            hooks_.resetTraffic(computer.ip);
        }
    }
    freeComputer(computer);
}

// killPending is set for the computer. The kept tariff is dropped only when no computer still runs
// the same idSessions.
void TClub::freeComputer(TComputer& computer) {
    computer.wasBusy = false;
    computer.busy = false;
    computer.sessionEnd = core_.gateway().ServerNow();
    computer.killPending = true;
    const std::optional<int> ended =
        computer.session ? std::optional<int>(computer.session->idSessions) : std::nullopt;
    computer.session.reset();
    // A session that moved on to another computer runs on at the price it was sold at.
    if (ended && !runs(*ended)) {
        soldTariffs_.erase(*ended);
    }
}

bool TClub::runs(int idSessions) const {
    for (int i = 0; i < computers_.count(); ++i) {
        const std::optional<TSession>& session = computers_.at(i).session;
        if (session && session->idSessions == idSessions) {
            return true;
        }
    }
    return false;
}

void TClub::MoveSessions(int idA, int idB) {
    sessionsChangedHere();
    if (!writes()) {
        return;
    }
    TComputer& a = ComputersGetIndex(idA);
    TComputer& b = ComputersGetIndex(idB);
    // Moves the session of from onto the computer of to, by its idSessionsAdd. When neither
    // computer is busy, nothing is sent.
    const auto move = [this](const TComputer& from, const TComputer& to) {
        core_.gateway().ExecProc(
            ProcCall(QStringLiteral("SessionsMoveComps"))
                .integer(QStringLiteral("idSessionsAdd"), from.session->idSessionsAdd)
                .integer(QStringLiteral("idComp"), to.id));
    };
    if (a.busy && b.busy) {
        // One call: if either session ends meanwhile, neither moves.
        core_.gateway().ExecProc(
            ProcCall(QStringLiteral("SessionsSwapComps"))
                .integer(QStringLiteral("idSessionsAddA"), a.session->idSessionsAdd)
                .integer(QStringLiteral("idSessionsAddB"), b.session->idSessionsAdd));
    } else if (b.busy) {
        move(b, a);
    } else if (a.busy) {
        move(a, b);
    }
}

// Sums payed less total cost over running prepaid, non-packet sessions. An overrun counts against
// the sum: payed 10 and a total of 12 add -2.
double TClub::UnspentPrepaid() {
    double sum = 0;
    for (int i = 0; i < computers_.count(); ++i) {
        const TComputer& c = computers_.at(i);
        if (c.busy && c.session && !c.session->isPostpay() && !c.session->isPacket()) {
            sum += c.session->payed - money(c).totalCost;
        }
    }
    return sum;
}

// A synchronous reload. Where writes() is false, overdueStopped is true without a stop being
// asked. When StopOverdue fails, it is false and ended sessions are kept.
void TClub::ReloadSessions() {
    Gateway& gateway = core_.gateway();
    if (!gateway.IsConnected()) {
        return;
    }
    sessionsChangedHere();
    const bool overdueStopped = !writes() || StopOverdue();
    applySessions(gateway.OpenQuery(sessionsSelect(gateway.ServerNow())), overdueStopped);
}

// Returns false when disconnected, or when an earlier reload is still posted and the worker still
// has answers waiting.
bool TClub::ReloadSessionsInBackground() {
    Gateway& gateway = core_.gateway();
    DbWorker& worker = gateway.worker();
    // Log-off drops the worker's answers, and with them the one that would clear the mark.
    if (!gateway.IsConnected() || (reloadPosted_ && worker.waiting() > 0)) {
        return false;
    }
    const TDateTime now = gateway.ServerNow();
    // Shared, because the stop's answer sets it after this call has returned. The select's answer
    // reads whatever it holds by then.
    auto overdueStopped = std::make_shared<bool>(!writes());
    if (writes()) {
        closeOverdueInternet(now);
        worker.post(
            stopOverdue(now), [overdueStopped](const ResultSet&) { *overdueStopped = true; },
            [this](const DbError& error) {
                if (error.kind() != DbError::Kind::ConnectionLost) {
                    reportAutoStopFailure(error);
                }
            });
    }
    reloadPosted_ = true;
    // A snapshot of changesHere_. If it differs when the rows arrive, those rows are skipped as
    // older than this desk's own change, but the redraw still runs.
    const quint64 asked = changesHere_;
    worker.post(
        sessionsSelect(now),
        [this, asked, overdueStopped](const ResultSet& rows) {
            reloadPosted_ = false;
            core_.guarded(
                [&] {
                    if (asked == changesHere_) {
                        applySessions(rows, *overdueStopped);
                    }
                    core_.actions().RunAction(Action::evRedrawComps);
                },
                ZKServerCore::FailureShown::Event);
        },
        [this](const DbError& error) {
            reloadPosted_ = false;
            if (error.kind() == DbError::Kind::ConnectionLost) {
                // The desk's own connection decides whether the database is gone, as it always
                // did: the worker only opens its connection again.
                core_.guarded([this] { ReloadSessions(); }, ZKServerCore::FailureShown::Event);
            } else {
                core_.showFailure(error, ZKServerCore::FailureShown::Event);
            }
            core_.guarded([this] { core_.actions().RunAction(Action::evRedrawComps); },
                          ZKServerCore::FailureShown::Event);
        });
    return true;
}

// Each computer first copies busy into wasBusy. Each row clears that mark on its computer, so the
// computers still marked afterwards had a session that the database no longer returned.
void TClub::applySessions(const ResultSet& rows, bool overdueStopped) {
    const bool traffic = writes() && core_.options().trafficControl;
    for (int i = 0; i < computers_.count(); ++i) {
        computers_.at(i).wasBusy = computers_.at(i).busy;
    }
    for (int r = 0; r < rows.rowCount(); ++r) {
        TSession s = sessionFromRow(rows, r);
        TComputer& c = ComputersGetIndex(s.idComp);
        // Before the session is replaced, the traffic it gathered is taken and saved against the
        // old session. If the row is that same session, the row gets the bytes as well.
        if (c.session && traffic && sessionTariff(*c.session).internet == 1 &&
            hooks_.takeTraffic.filled()) {
            const quint64 taken = hooks_.takeTraffic(c.ip);
            AddTraffic(c, taken);
            if (c.session->idSessions == s.idSessions) {
                s.traffic += taken;  // the row was read before the traffic was saved
            }
        }
        c.wasBusy = false;
        c.busy = true;
        c.killPending = false;
        SessionFill(s, c.vip);
        const bool internet = sessionTariff(s).internet == 1;
        c.session = s;
        // Each reload allows or blocks the computer's internet by the tariff of the session it now
        // has.
        if (traffic) {
            (internet ? hooks_.allowInternet : hooks_.blockInternet)(c.ip);
        }
    }
    for (int i = 0; i < computers_.count(); ++i) {
        TComputer& c = computers_.at(i);
        if (c.wasBusy) {
            stopEnded(c, overdueStopped);
        }
    }
    Q_EMIT sessionsReloaded();
}

void TClub::closeInternet(TComputer& c) {
    if (writes() && core_.options().trafficControl && hooks_.takeTraffic.filled()) {
        AddTraffic(c, hooks_.takeTraffic(c.ip));
        hooks_.blockInternet(c.ip);
    }
}

void TClub::closeOverdueInternet(const TDateTime& now) {
    for (int i = 0; i < computers_.count(); ++i) {
        TComputer& c = computers_.at(i);
        if (c.busy && c.session && c.session->stop <= now) {
            closeInternet(c);
        }
    }
}

// A lost connection propagates to the caller. Any other failure is reported and returns false, so
// applySessions keeps the ended sessions.
bool TClub::StopOverdue() {
    Gateway& gateway = core_.gateway();
    const TDateTime now = gateway.ServerNow();
    closeOverdueInternet(now);
    try {
        gateway.OpenQuery(stopOverdue(now));
    } catch (const DbError& error) {
        if (error.kind() == DbError::Kind::ConnectionLost) {
            throw;
        }
        reportAutoStopFailure(error);
        return false;
    }
    return true;
}

void TClub::reportAutoStopFailure(const DbError& error) {
    // The computers keep their sessions, so that the next reload has the database try the stops
    // again and an account gets its unused money back.
    core_.console().Add(kIconError, kPriorityDetail,
                        Translate("AutoStopFailed") + QStringLiteral(" / ") + error.message());
}

// Computers with no session are just freed. A session now running elsewhere frees this computer.
// Otherwise the session ended here, but only once the overdue stop has succeeded.
void TClub::stopEnded(TComputer& c, bool overdueStopped) {
    if (!c.session) {
        freeComputer(c);
        return;
    }
    const int idSessions = c.session->idSessions;
    for (int i = 0; i < computers_.count(); ++i) {
        const TComputer& other = computers_.at(i);
        if (&other != &c && other.busy && other.session &&
            other.session->idSessions == idSessions) {
            // The session moved to another computer: this one leaves the internet, and what it
            // used until then is the moved session's.
            closeInternet(c);
            freeComputer(c);
            return;
        }
    }
    // Returning leaves the computer busy with its session, as reportAutoStopFailure needs.
    if (!overdueStopped) {
        return;
    }
    closeInternet(c);
    // It ended at its planned stop, after the last tick told the computer its bill (or moments
    // ago, stopped by another desk): the computer shows the bill of the stop.
    c.infoLines = infoLines(c);
    if (writes()) {
        hooks_.playSound(c,
                         c.session->isPostpay() ? wire::kSoundMaxPostpay : wire::kSoundStopPrepay);
    }
    const SessionMoney m = money(c);
    const QString text = Translate("ActionStop") + u' ' + StopDescription(c, m);
    // A negative balance is logged as a warning and, when the option is on, plays the
    // negative-balance signal.
    if (m.balance < 0) {
        core_.console().Add(kIconWarning, kPriorityAction, text);
        if (core_.options().bSoundNegativeBalance) {
            core_.PlaySignal(kSignalNegativeBalance);
        }
    } else {
        core_.console().Add(kIconAction, kPriorityAction, text);
    }
    freeComputer(c);
}

}  // namespace zk
