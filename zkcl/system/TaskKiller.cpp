#include "system/TaskKiller.h"

#include "system/CustomerPrograms.h"
#include "system/RunningProcesses.h"
#include "zkkill/ProcessHandle.h"

#include <poll.h>

#include <cerrno>
#include <csignal>
#include <vector>

namespace zk::cl {

struct SignalledProcesses {
    std::vector<ProcessHandle> handles;
};

namespace {

bool hasEnded(const ProcessHandle& handle) {
    pollfd watched{handle.fd(), POLLIN, 0};
    return poll(&watched, 1, 0) > 0;
}

QString failure(qint64 pid, int error) {
    return QStringLiteral("process %1: %2").arg(pid).arg(qt_error_string(error));
}

}  // namespace

TaskKiller::TaskKiller(QStringList protectedNames, qint64 ownPid, qint64 customerUid,
                       qint64 initPid, QString procRoot)
    : protectedNames_(std::move(protectedNames)),
      ownPid_(ownPid),
      customerUid_(customerUid),
      initPid_(initPid),
      procRoot_(std::move(procRoot)) {}

QString TaskKiller::refusal(const QString& name) const {
    if (name.isEmpty()) {
        return QStringLiteral("the name is empty");
    }
    if (name.contains(u'/') || name.contains(u'\\') || name == QLatin1String(".") ||
        name == QLatin1String("..")) {
        return QStringLiteral("\"%1\" is not a program's file name").arg(name);
    }
    if (protectedNames_.contains(name)) {
        return QStringLiteral("\"%1\" is part of the club client").arg(name);
    }
    return QString();
}

// The command name in /proc/<pid>/comm is deliberately not consulted: the kernel cuts it to 15
// characters and any program may rename itself, so it could name the wrong process. The client
// runs as a user of its own and reads the customer's executables with CAP_SYS_PTRACE; one still
// hidden from it is left alone.
KillResult TaskKiller::kill(const QString& name) const {
    KillResult result;
    result.problem = refusal(name);
    if (!result.problem.isEmpty()) {
        return result;
    }
    auto reached = std::make_shared<SignalledProcesses>();
    QStringList problems;
    bool found = false;
    const QList<RunningProcess> processes = everyProcess(procRoot_);
    const CustomerPrograms customer(processes, customerUid_, ownPid_, initPid_);
    for (const RunningProcess& process : processes) {
        if (process.executable.isEmpty() || executableName(process.executable) != name) {
            continue;
        }
        found = true;
        const QString spared = customer.refusal(process);
        if (!spared.isEmpty()) {
            problems << QStringLiteral("process %1 left alone: %2").arg(process.pid).arg(spared);
            continue;
        }
        ProcessHandle handle(static_cast<pid_t>(process.pid));
        if (!handle.valid()) {
            if (errno != ESRCH) {
                problems << failure(process.pid, errno);
            }
            continue;
        }
        // The process may have ended and its id passed on between the listing and the opening;
        // the handle is used only when it still holds a process of that name.
        if (executableName(executableOf(procRoot_, process.pid)) != name) {
            continue;
        }
        const int error = handle.signal(SIGTERM);
        if (error == 0) {
            result.signalled << process.pid;
            reached->handles.push_back(std::move(handle));
        } else if (error != ESRCH) {
            problems << failure(process.pid, error);
        }
    }
    if (!found) {
        problems << QStringLiteral("no running program is named \"%1\"").arg(name);
    }
    result.problem = problems.join(QStringLiteral("; "));
    result.reached = std::move(reached);
    return result;
}

KillResult TaskKiller::finish(const KillResult& earlier) const {
    KillResult result;
    if (!earlier.reached) {
        return result;
    }
    QStringList problems;
    for (const ProcessHandle& handle : earlier.reached->handles) {
        if (hasEnded(handle)) {
            continue;
        }
        const int error = handle.signal(SIGKILL);
        if (error == 0) {
            result.signalled << handle.pid();
        } else if (error != ESRCH) {
            problems << failure(handle.pid(), error);
        }
    }
    result.problem = problems.join(QStringLiteral("; "));
    return result;
}

}  // namespace zk::cl
