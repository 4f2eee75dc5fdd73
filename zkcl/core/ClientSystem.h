#pragma once

#include <QDateTime>
#include <QString>

namespace zk::cl {

// What the club computer does for the engine: reports about itself and the acts that reach
// beyond the client's windows. The program uses the real machine, the tests a recording fake.
class ClientSystem {
public:
    virtual ~ClientSystem() = default;

    virtual QString extendedInfo() = 0;
    virtual QString hardwareList() = 0;
    virtual QString tasksList() = 0;
    virtual void killTask(const QString& name) = 0;
    virtual void reboot() = 0;
    virtual void powerOff() = 0;
    // Ends the customer user's sessions, with every program of them.
    virtual void endSession() = 0;
    virtual void setClock(const QDateTime& localTime) = 0;
    virtual void playSound(const QString& name) = 0;
    virtual void uninstall() = 0;
    // Ends the client; 64 says that this was asked for. The service manager starts it again
    // all the same, locked: the server cannot switch the lock of a computer off.
    virtual void quit(int exitCode) = 0;
};

inline constexpr int kExitAsked = 64;

}  // namespace zk::cl
