#pragma once

#include "system/RunningProcesses.h"

#include <QSet>

namespace zk::cl {

// Tells the customer's own programs, which the operator may end, from what keeps the computer
// and its lock working: the system's first process, other users' processes (the club client's
// among them, which runs as a user of its own), the client and the processes it descends from, the
// programs of the desktop session (the X server, the window manager, the session's bus, the user's
// service manager) with the processes those descend from, and the leaders of all their sessions.
// Decided from what /proc says of each process, never from a name alone, which any program may
// take.
class CustomerPrograms {
public:
    // `processes`: every process now running; `customerUid`: the user the customer's desktop
    // runs as, -1 when unknown (then nothing may be ended); `clientPid`: the club client;
    // `initPid`: the system's first process.
    CustomerPrograms(const QList<RunningProcess>& processes, qint64 customerUid, qint64 clientPid,
                     qint64 initPid);

    // Empty when `process` may be ended; otherwise why not, for the log.
    QString refusal(const RunningProcess& process) const;

    // Whether the executable is one of the programs that make up a desktop session.
    static bool isSessionProgram(const QString& executable);

private:
    qint64 customerUid_;
    qint64 clientPid_;
    qint64 initPid_;
    QSet<qint64> sessionCore_;
};

}  // namespace zk::cl
