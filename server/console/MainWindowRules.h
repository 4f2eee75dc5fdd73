#pragma once

#include "club/SessionFigures.h"
#include "club/TSession.h"

#include <QLatin1String>
#include <QString>
#include <QVector>

namespace zk {

class ActionTable;

// What the main window knows when it enables its commands.
struct DeskState {
    bool manager = false;
    bool hasConnection = false;  // a logon was made, whether or not the connection still holds
    bool connected = false;
    bool accountSystem = false;
    int selected = 0;  // computers selected in the list
};

struct ControlState {
    QLatin1String control;  // the object name of a menu item or tool button
    bool enabled;
};

// Every menu item and tool button whose state follows the rights, the logon and the selection,
// with that state. A manager's desk watches and sells nothing; the task, restart and shutdown
// commands need exactly one computer.
QVector<ControlState> mainWindowControls(const ActionTable& actions, const DeskState& state);

// The computer list's money column for a running session: nothing for a repair, the price for a
// packet, what is owed for a post-paid session, and otherwise the cost so far over what was paid.
QString moneyCell(const TSession& session, const SessionMoney& money);

}  // namespace zk
