#pragma once

#include <QList>
#include <QString>

namespace zk::cl {

struct RunningProcess {
    qint64 pid = 0;
    // The full path of the executable, without the " (deleted)" that the kernel adds once the
    // file was replaced (by an update, say): it is still the same program to the operator.
    QString executable;
    // The parent's and the session leader's process ids, and the real user; -1 where /proc did
    // not say (the process ended meanwhile).
    qint64 parent = -1;
    qint64 session = -1;
    qint64 uid = -1;
};

// The processes under the proc tree at `procRoot` whose executable can be read, in no particular
// order. Kernel threads have none, and other users' processes do not show it to us; both are
// left out, as are processes that end while the tree is read.
QList<RunningProcess> runningProcesses(const QString& procRoot);

// Every process under the tree, those whose executable cannot be read included.
QList<RunningProcess> everyProcess(const QString& procRoot);

// One process as above, also when its executable cannot be read (then empty).
RunningProcess runningProcess(const QString& procRoot, qint64 pid);

// The executable of one process, as above; empty when it cannot be read.
QString executableOf(const QString& procRoot, qint64 pid);

// The file name part of an executable's path.
QString executableName(const QString& executable);

}  // namespace zk::cl
