#pragma once

#include "core/Messenger.h"

namespace zk {

// The window side of the logon and life cycle: the parts that need a person or a screen.
class ServerUi : public Messenger {
public:
    // Shows the logon dialog modally; true when it closed with a working connection.
    virtual bool runLogonDialog() = 0;
    // Shows the database conversion dialog; true when it ended with OK.
    virtual bool runConversion(const QString& foundVersion) = 0;
    virtual void setTickRunning(bool running) = 0;
    virtual void setWindowTitle(const QString& title) = 0;
    virtual void quitApplication() = 0;
    // A dialog that waits for the operator is open: what it shows must not be read anew under
    // it, since it may hold on to it.
    virtual bool dialogOpen() const = 0;
};

}  // namespace zk
