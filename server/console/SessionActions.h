#pragma once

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

private:
    bool allowed(const char* right) const;
    void afterChange();

    ZKServerCore& core_;
    TClub& club_;
    ClientLink& link_;
    TformMain& window_;
};

}  // namespace zk
