/*
 * Builds RunningProcess records from a proc tree, where each numeric folder is one process: its
 * exe link gives the executable, stat gives parent and session, and status gives the real uid. A
 * field that cannot be read keeps its default (empty, or -1), since a process may end at any point
 * while its files are read. runningProcesses keeps only the entries of everyProcess that have an
 * executable.
 */
#include "system/RunningProcesses.h"

#include <unistd.h>

#include <QDir>
#include <QFile>

#include <climits>

namespace zk::cl {
namespace {

// The kernel appends this to the exe link's target once the file has been unlinked.
constexpr QLatin1StringView kDeletedMark(" (deleted)");

// The link's text as it stands; Qt reads it unaltered only from version 6.6 on.
QString linkText(const QString& link) {
    // readlink does not end the text with a zero, so the returned length marks where the text
    // ends.
    char target[PATH_MAX];
    const ssize_t length = ::readlink(QFile::encodeName(link).constData(), target, sizeof target);
    // An error, such as missing permission, a kernel thread without an exe link, or a process that
    // has gone, gives -1 and thus an empty result.
    if (length <= 0) {
        return QString();
    }
    return QFile::decodeName(QByteArray(target, length));
}

QByteArray fileText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// "pid (command) state ppid pgrp session ...": the command may hold spaces and parentheses of
// its own, so the fields are counted from the last ")".
void readParentAndSession(const QByteArray& stat, RunningProcess& process) {
    // In "1234 (my (odd) prog) S 1 1234 1234 ...", the fields after the last ")" are state, ppid,
    // pgrp and session, so ppid is field 1 and session is field 3.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0) {
        return;
    }
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    bool parentRead = false;
    bool sessionRead = false;
    const qint64 parent = fields.value(1).toLongLong(&parentRead);
    const qint64 session = fields.value(3).toLongLong(&sessionRead);
    // Both values are set or neither, so a truncated stat file leaves both at -1.
    if (parentRead && sessionRead) {
        process.parent = parent;
        process.session = session;
    }
}

// "Uid:\treal\teffective\tsaved\tfilesystem"
void readUser(const QByteArray& status, RunningProcess& process) {
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith("Uid:")) {
            bool read = false;
            // "Uid:\t1001\t1001\t1001\t1001" gives 1001, the first of the four ids, which is the
            // real uid.
            const qint64 uid = line.mid(4).simplified().split(' ').value(0).toLongLong(&read);
            // A Uid line that does not parse sets -1, and a file without one leaves the default.
            process.uid = read ? uid : -1;
            return;
        }
    }
}

}  // namespace

QString executableOf(const QString& procRoot, qint64 pid) {
    QString executable = linkText(procRoot + u'/' + QString::number(pid) + QStringLiteral("/exe"));
    // "/usr/bin/app (deleted)" becomes "/usr/bin/app".
    if (executable.endsWith(kDeletedMark)) {
        executable.chop(kDeletedMark.size());
    }
    return executable;
}

RunningProcess runningProcess(const QString& procRoot, qint64 pid) {
    const QString folder = procRoot + u'/' + QString::number(pid);
    RunningProcess process;
    process.pid = pid;
    process.executable = executableOf(procRoot, pid);
    readParentAndSession(fileText(folder + QStringLiteral("/stat")), process);
    readUser(fileText(folder + QStringLiteral("/status")), process);
    return process;
}

QList<RunningProcess> everyProcess(const QString& procRoot) {
    QList<RunningProcess> processes;
    // Folders with names that are not numbers, such as "self" or "sys", fail the conversion below
    // and are dropped.
    const QStringList entries = QDir(procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (isPid && pid > 0) {
            processes.push_back(runningProcess(procRoot, pid));
        }
    }
    return processes;
}

QList<RunningProcess> runningProcesses(const QString& procRoot) {
    QList<RunningProcess> processes = everyProcess(procRoot);
    processes.removeIf([](const RunningProcess& process) { return process.executable.isEmpty(); });
    return processes;
}

QString executableName(const QString& executable) {
    // When there is no "/", lastIndexOf gives -1 and mid(0) returns the whole text: "app" stays
    // "app", and "/usr/bin/app" gives "app".
    return executable.mid(executable.lastIndexOf(u'/') + 1);
}

}  // namespace zk::cl
