#pragma once

#include "club/TSession.h"

#include <QObject>

namespace zk {

class ClientLink;
class TClub;
struct TComputer;
class ZKServerCore;

// The operator's session commands after their dialogs said OK: each writes the change, tells the
// event list and the club computer, and reloads the sessions. No widgets: the windows and the
// tests call the same commands.
class SessionCommands : public QObject {
    Q_OBJECT
public:
    SessionCommands(ZKServerCore& core, TClub& club, ClientLink& link, QObject* parent = nullptr);

    // Starts the session the start dialog set up.
    void start(TSession pending);
    void stop(TComputer& computer);
    void addMoney(TComputer& computer, double sum);
    void manualPrint(TComputer& computer, int pages);
    void move(int idA, int idB);
    void freeMinute(TComputer& computer);
    void longRepair(TComputer& computer, const QString& reason);
    void clearStatistics();

Q_SIGNALS:
    // A command changed what runs on the computers; what the selection allows may differ now.
    void sessionsChanged();

private:
    void startRepair(TComputer& computer, double minutes, const QString& description,
                     const char* eventKey);
    void reload();
    void afterChange();

    ZKServerCore& core_;
    TClub& club_;
    ClientLink& link_;
};

}  // namespace zk
