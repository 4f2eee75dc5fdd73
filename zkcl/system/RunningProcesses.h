#pragma once

#include <QList>
#include <QString>

namespace zk::cl {

struct RunningProcess {
    qint64 pid = 0;
    // The full path of the executable, without the " (deleted)" that the kernel adds once the
    // file was replaced (by an update, say): it is still the same program to the operator.
    QString executable;
};

// The processes under the proc tree at `procRoot` whose executable can be read, in no particular
// order. Kernel threads have none, and other users' processes do not show it to us; both are
// left out, as are processes that end while the tree is read.
QList<RunningProcess> runningProcesses(const QString& procRoot);

// The executable of one process, as above; empty when it cannot be read.
QString executableOf(const QString& procRoot, qint64 pid);

// The file name part of an executable's path.
QString executableName(const QString& executable);

}  // namespace zk::cl
