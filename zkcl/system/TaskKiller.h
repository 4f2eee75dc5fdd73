#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

namespace zk::cl {

// The processes a kill reached, held open so that the second step reaches the same ones and
// never a newcomer that was given a freed process id.
struct SignalledProcesses;

struct KillResult {
    // The processes that got the signal.
    QList<qint64> signalled;
    // Empty when every process of that name got the signal; otherwise why nothing or not
    // everything was done, for the log.
    QString problem;
    // What finish() needs; copies share it.
    std::shared_ptr<const SignalledProcesses> reached;
};

// Ends programs by the file name of their executable, as the server's "killtask=" asks. Ending
// is two steps so that the caller never waits: kill() asks the processes to end (SIGTERM) and
// returns at once; finish(), called about kGrace later (from a timer, say), ends those still
// running (SIGKILL). Only the customer's own programs are ended (see CustomerPrograms); the
// client's helpers, given as protected names, are refused by name whoever runs them.
class TaskKiller {
public:
    static constexpr std::chrono::milliseconds kGrace{3000};

    // `customerUid` is the user the customer's desktop runs as, whose programs alone are ended
    // (-1: nobody's). `ownPid` is the client; it and `initPid` are never signalled, whatever
    // their name. `procRoot` is where the processes are looked up.
    TaskKiller(QStringList protectedNames, qint64 ownPid, qint64 customerUid, qint64 initPid = 1,
               QString procRoot = QStringLiteral("/proc"));

    // Sends SIGTERM to every program of the customer's whose executable's file name is exactly
    // `name`. A name that is empty, a path, "." or ".." or protected is refused: nothing is
    // signalled.
    KillResult kill(const QString& name) const;
    // Sends SIGKILL to the processes of an earlier kill() that are still running; its result
    // lists those.
    KillResult finish(const KillResult& earlier) const;

private:
    QString refusal(const QString& name) const;

    QStringList protectedNames_;
    qint64 ownPid_;
    qint64 customerUid_;
    qint64 initPid_;
    QString procRoot_;
};

}  // namespace zk::cl
