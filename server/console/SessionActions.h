#pragma once

#include "Action.h"
#include "TSession.h"

#include <QObject>

namespace zk {

class ClientLink;
class TClub;
struct TComputer;
class TformMain;
class ZKServerCore;

// The operator's session commands: each opens its dialog, and on OK writes the change, tells
// the event list and the club computer, and refreshes the window.
class SessionActions : public QObject {
    Q_OBJECT
public:
    SessionActions(ZKServerCore& core, TClub& club, ClientLink& link, TformMain& window);

    // What follows the start dialog's OK, for the pending session it set up.
    void startSession(TSession pending);
    // What follows the stop dialog's OK.
    void stopSession(TComputer& computer);
    void addMoney(TComputer& computer, double sum);
    void manualPrint(TComputer& computer, int pages);
    void move(int idA, int idB);
    void freeMinute(TComputer& computer);
    void longRepair(TComputer& computer, const QString& reason);
    void sendToSelected(const QString& body, bool firstOnly);
    void shellMode(bool on);
    void clearStatistics();

private:
    bool allowed(Action right) const;
    void afterChange();
    void startRepair(TComputer& computer, double minutes, const QString& description,
                     const char* eventKey);
    TComputer& first();
    template <class Dialog, class After>
    void withDialog(Action right, After after);

    ZKServerCore& core_;
    TClub& club_;
    ClientLink& link_;
    TformMain& window_;
};

}  // namespace zk
