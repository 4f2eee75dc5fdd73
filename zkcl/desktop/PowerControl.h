#pragma once

#include <QDateTime>
#include <QString>

namespace zk::cl {

// What became of a request to the system, with the line for the client's log.
struct PowerResult {
    bool done = false;
    QString message;
};

// Restarts and switches off the club computer and ends the customer's sessions through logind,
// sets its clock through timedated and restarts the display manager through systemd, on the
// system D-Bus. Each decides through polkit whether the client's service user may (the club's
// polkit rules allow it just these), so the client needs no privileges of its own for them.
// Every call waits at most a couple of seconds for an answer, since the client's windows wait
// with it.
class PowerControl {
public:
    // The system bus from DBUS_SYSTEM_BUS_ADDRESS when it is set, else the standard socket.
    static QString systemBusAddress();

    explicit PowerControl(QString busAddress = systemBusAddress());

    PowerResult reboot() const;
    PowerResult powerOff() const;
    // Asks logind to end every session of the user `uid`, with every program of them.
    PowerResult endSessionsOf(uint uid) const;
    // Has systemd run zelkar-display-restart.service, which starts the display manager anew so
    // that it logs the customer user on again. The answer comes before the display goes, and
    // the client's own display goes with it.
    PowerResult restartDisplayManager() const;
    // `localTime` is the club server's wall-clock time; dates outside 2000 to 2100 are refused
    // without asking anyone.
    PowerResult setClock(const QDateTime& localTime) const;

private:
    QString busAddress_;
};

}  // namespace zk::cl
