#pragma once

#include "core/Action.h"

#include <QObject>

namespace zk {

class ClientLink;
class SessionCommands;
class TClub;
struct TComputer;
class TformMain;
class ZKServerCore;

// The operator's session commands as the window runs them: each checks the selection and the
// right, opens its dialog, and on OK hands the change to SessionCommands.
class SessionActions : public QObject {
    Q_OBJECT
public:
    SessionActions(ZKServerCore& core, TClub& club, ClientLink& link, SessionCommands& commands,
                   TformMain& window);

    void sendToSelected(const QString& body, bool firstOnly);
    void shellMode(bool on);
    void clearStatistics();

private:
    // The goods dialog; one sale per opening, recorded after it closes with OK.
    void sellGoods();
    bool allowed(Action right) const;
    TComputer& first();
    template <class Dialog, class After>
    void withDialog(Action right, After after);

    ZKServerCore& core_;
    TClub& club_;
    ClientLink& link_;
    SessionCommands& commands_;
    TformMain& window_;
};

}  // namespace zk
