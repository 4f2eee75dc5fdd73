#pragma once

#include "club/ComputerTable.h"
#include "club/SessionFigures.h"
#include "core/LogonLoaders.h"
#include "db/DbError.h"
#include "gateway/ResultSet.h"
#include "tariffs/TariffTable.h"

#include <QObject>
#include <map>

namespace zk {

class ZKServerCore;

// What sessions need from the subsystems that talk to the club computers, count traffic and
// keep accounts.
struct SessionHooks {
    Slot<void(const TComputer&, const QString& soundFile)> playSound{"playSound"};
    Slot<quint64(const QString& address)> takeTraffic{"takeTraffic", 0};
    Slot<void(const QString& address)> allowInternet{"allowInternet"};
    Slot<void(const QString& address)> blockInternet{"blockInternet"};
    // Forgets what the computer counted since the last tick.
    Slot<void(const QString& address)> resetTraffic{"resetTraffic"};
    Slot<QString(int idClients)> accountName{"accountName"};

    QStringList missing() const {
        return missingSlots(playSound, takeTraffic, allowInternet, blockInternet, resetTraffic,
                            accountName);
    }
};

// The club as the server holds it: computers, tariffs and the sessions running on them.
class TClub : public QObject {
    Q_OBJECT
public:
    explicit TClub(ZKServerCore& core, QObject* parent = nullptr);

    ComputerTable& computers() { return computers_; }
    TariffTable& tariffs() { return tariffs_; }
    SessionHooks& hooks() { return hooks_; }
    const SessionHooks& hooks() const { return hooks_; }

    // Lookups whose failure means memory and database disagree: the operator is told, the
    // program ends, and FatalError unwinds the work in progress.
    TComputer& ComputersGetIndex(int id);
    const TTarif& TarifsGetIndex(int id);
    int TarifsGetId(const QString& name);
    // The tariff a running session was sold at: a session keeps its price when the tariffs are
    // read anew while it runs, as the database prices it.
    const TTarif& sessionTariff(const TSession& session);
    // A message from an address that is no club computer: an event, and -1.
    int ComputersGetIndexByIp(const QString& address);

    SessionMoney money(const TComputer& computer);
    QString clientName(const TSession& session);
    QString tariffTextOf(const TSession& session);
    QString LogDescription(const TComputer& computer, const TSession& session);
    QString StopDescription(const TComputer& computer, const SessionMoney& money);
    // The bill so far (up to the planned stop of a session that is over), as the client and the
    // stop dialog show it.
    QStringList billLines(const TComputer& computer);
    // What a busy computer is told: who, what, since when, the bill and the change.
    QStringList infoLines(const TComputer& computer);

    // Completes a session built by its caller: a money session's stop follows from its money.
    void SessionFill(TSession& session, bool vip);
    void StartSession(TSession& session);
    void AddTraffic(TComputer& computer, quint64 bytes);
    void AddPrinted(TComputer& computer, int pages);
    // Pages the database has charged already: the session's stop follows them.
    void NotePrinted(TComputer& computer, int pages);
    void SaveUsage(TComputer& computer);
    void AddMoney(TComputer& computer, double sum);
    // Writes the stop and frees the computer; an internet session's computer loses the internet
    // and what it counted since the last tick goes uncharged.
    void StopSession(TComputer& computer);
    void MoveSessions(int idA, int idB);
    double UnspentPrepaid();
    void ReloadSessions();
    // The tick's reload: the database's part runs on the worker, so that a distant database never
    // holds up the window. The rows are taken when they come, unless the sessions changed at this
    // desk meanwhile: whatever changed them reloads on its own, and its rows are newer. False
    // when nothing was asked (no connection, or the last reload is still on its way).
    bool ReloadSessionsInBackground();

Q_SIGNALS:
    void sessionsReloaded();

private:
    [[noreturn]] void fatal(const QString& event);
    bool writes() const;
    // Has the database stop the sessions whose time is up; false when it refused, so that their
    // computers stay busy until a later reload gets the stops written.
    bool StopOverdue();
    // Charges what the computers whose time is up used last, before the database closes their
    // bills.
    void closeOverdueInternet(const TDateTime& now);
    void reportAutoStopFailure(const DbError& error);
    // Takes the running sessions the database returned; the computers of the sessions it no
    // longer returns are freed.
    void applySessions(const ResultSet& rows, bool overdueStopped);
    // Sessions changed at this desk: an answer of the worker asked for before is older.
    void sessionsChangedHere() { ++changesHere_; }
    // Frees the computer of a session the database no longer returns, which the database has
    // stopped (or a desk did, or it moved away).
    void stopEnded(TComputer& computer, bool overdueStopped);
    // Charges what the computer used since the last tick to its session and takes it off the
    // internet, when traffic is controlled.
    void closeInternet(TComputer& computer);
    // The one place that changes a computer's state when its session ends.
    void freeComputer(TComputer& computer);
    // Where the bill of the session ends: now, or its planned stop once that has passed.
    TDateTime billEnd(const TSession& session);
    // Whether the session runs on any computer.
    bool runs(int idSessions) const;
    // Before the tariffs are read anew: each running session keeps the tariff it was sold at.
    void keepSoldTariffs();

    ZKServerCore& core_;
    ComputerTable computers_;
    TariffTable tariffs_;
    // By session id, the tariffs running sessions were sold at before the tariffs were read anew.
    std::map<int, TTarif> soldTariffs_;
    SessionHooks hooks_;
    quint64 changesHere_ = 0;
    // A background reload waits for the worker: a database slower than the tick gets one reload
    // at a time, not a queue of them.
    bool reloadPosted_ = false;
};

}  // namespace zk
