/*
 * Resets a customer's home as root in two calls. refusal checks the requested user, /home and the
 * template, and fills a Customer. run then kills the user's processes, clears the user's files
 * from each temporary root, copies the template into a fresh hidden folder in /home, hands that
 * folder to the user, and swaps it in by renames. Each helper reports failure as non-empty text,
 * and a stage runs only when no earlier stage failed. Hidden folders with fixed prefixes mark
 * unfinished work; removeLeftovers deletes them before and after the swap, so a run that was cut
 * short is cleaned up by the next one.
 */
#include "system/HomeReset.h"

#include "system/RunningProcesses.h"

#include <QDir>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <thread>

namespace zk::cl {
namespace {

namespace fs = std::filesystem;

// The first id useradd gives an ordinary account; below it are the system's own.
constexpr uid_t kFirstOrdinaryUid = 1000;
// refusal turns this uid away as well, although it lies above kFirstOrdinaryUid.
constexpr uid_t kNobody = 65534;
const QString kHomes = QStringLiteral("/home");
// Names only root can make in /home, for the fresh home and the old one on their way.
const QString kFreshPrefix = QStringLiteral(".zelkar-fresh-");
// Both prefixes begin with ".", and refusal rejects a home whose name begins with ".", so a
// customer's home can never be taken for a leftover.
const QString kOldPrefix = QStringLiteral(".zelkar-old-");
// SIGKILL ends a process at once unless it waits on a device; a process that outlives this
// stops the reset, since its files could not be taken from it.
constexpr std::chrono::seconds kProcessesEnd{10};
// The listing and the kills are repeated at this interval, giving at most about 200 rounds before
// the deadline.
constexpr std::chrono::milliseconds kProcessesPoll{50};

// errno is read as the default argument, when the call's arguments are evaluated, before the body
// builds any text.
QString systemError(const QString& what, int error = errno) {
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
}

fs::path pathOf(const QString& path) {
    return fs::path(path.toStdString());
}

// Whether `path` is a folder itself, not a link to one; `info` is filled then.
bool isRealFolder(const QString& path, struct stat* info) {
    // lstat is used rather than stat, so a link to a folder fails the S_ISDIR test.
    return lstat(path.toLocal8Bit().constData(), info) == 0 && S_ISDIR(info->st_mode);
}

// process.uid is the real uid; a process whose status could not be read carries -1 and never
// matches.
QList<qint64> livingProcessesOf(uid_t uid) {
    QList<qint64> found;
    // A process that has ended shows no executable: it holds no file any more.
    for (const RunningProcess& process : runningProcesses(QStringLiteral("/proc"))) {
        if (process.uid == qint64(uid)) {
            found << process.pid;
        }
    }
    return found;
}

// Each round lists the processes again, so children forked meanwhile are caught in the next round.
// The result is empty on success, and otherwise gives the number of processes that were still
// alive after the deadline.
QString endProcesses(uid_t uid) {
    const auto deadline = std::chrono::steady_clock::now() + kProcessesEnd;
    for (;;) {
        const QList<qint64> left = livingProcessesOf(uid);
        if (left.isEmpty()) {
            return QString();
        }
        // The deadline is checked only after a listing still finds processes, so an empty listing
        // counts as success even when it comes late.
        if (std::chrono::steady_clock::now() > deadline) {
            return QStringLiteral("%1 process(es) of the customer did not end").arg(left.size());
        }
        for (qint64 pid : left) {
            ::kill(pid_t(pid), SIGKILL);
        }
        std::this_thread::sleep_for(kProcessesPoll);
    }
}

// What vanished while it was read: other programs make and remove their files in a shared
// folder all the time, and a file gone is a file the customer no longer has.
bool vanished(const std::error_code& error) {
    // Only "no such file" is forgiven; any other error stops the reset.
    return error == std::errc::no_such_file_or_directory;
}

// The customer's files under a folder, on the file system `device` only; links are never
// followed.
QString removeFilesUnder(uid_t uid, const fs::path& folder, dev_t device) {
    std::error_code error;
    // Folders that cannot be opened are skipped instead of ending the walk.
    fs::directory_iterator entry(folder, fs::directory_options::skip_permission_denied, error);
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        struct stat info {};
        // lstat looks at each entry itself, never at a link's target; entries on another file
        // system, such as a mount inside /tmp, and entries that vanished are passed over.
        if (lstat(entry->path().c_str(), &info) != 0 || info.st_dev != device) {
            continue;
        }
        // A file or folder owned by the customer is removed whole, together with whatever it
        // holds.
        if (info.st_uid == uid) {
            std::error_code removing;
            fs::remove_all(entry->path(), removing);
            if (removing && !vanished(removing)) {
                return QStringLiteral("%1 cannot be removed: %2")
                    .arg(QString::fromStdString(entry->path().string()),
                         QString::fromStdString(removing.message()));
            }
        } else if (S_ISDIR(info.st_mode)) {
            if (QString problem = removeFilesUnder(uid, entry->path(), device);
                !problem.isEmpty()) {
                return problem;
            }
        }
    }
    // The walk's own error is checked after the loop; a folder that vanished while it was being
    // read is not a failure.
    return error && !vanished(error) ? QStringLiteral("%1 cannot be read: %2")
                                           .arg(QString::fromStdString(folder.string()),
                                                QString::fromStdString(error.message()))
                                     : QString();
}

// Everything of the customer's under a shared folder, on that folder's file system only.
QString removeFilesOf(uid_t uid, const QString& root) {
    struct stat rootInfo {};
    // A missing root, or a link standing in its place, leaves nothing to clear and counts as
    // success.
    if (!isRealFolder(root, &rootInfo)) {
        return QString();
    }
    // The root's device is passed on, so the whole walk stays on that file system.
    return removeFilesUnder(uid, pathOf(root), rootInfo.st_dev);
}

// Left behind by a reset that was cut short.
void removeLeftovers() {
    // QDir::Hidden is needed because both prefixes start with "."; errors are ignored, because
    // this is cleanup only.
    for (const QString& name : QDir(kHomes).entryList({kFreshPrefix + u'*', kOldPrefix + u'*'},
                                                      QDir::Dirs | QDir::Hidden | QDir::System)) {
        std::error_code ignored;
        fs::remove_all(pathOf(kHomes + u'/' + name), ignored);
    }
}

QString makeFolder(const QString& prefix, QString* made) {
    // mkdtemp replaces the six X characters and creates the folder with mode 0700 in one step,
    // failing rather than reusing a name that already exists.
    QByteArray name = (kHomes + u'/' + prefix + QStringLiteral("XXXXXX")).toLocal8Bit();
    if (mkdtemp(name.data()) == nullptr) {
        return systemError(QStringLiteral("no folder can be made in /home"));
    }
    *made = QString::fromLocal8Bit(name);
    return QString();
}

QString giveTo(const QString& folder, const HomeReset::Customer& customer) {
    const fs::path top = pathOf(folder);
    std::error_code error;
    // The top folder is root's until this point; mode 0700 leaves it readable to its new owner
    // only.
    if (lchown(top.c_str(), customer.uid, customer.gid) != 0 || chmod(top.c_str(), 0700) != 0) {
        return systemError(QStringLiteral("the fresh home cannot be given to the customer"));
    }
    // The recursive iterator does not descend through links to folders, and lchown changes a link
    // itself, never its target.
    for (fs::recursive_directory_iterator entry(top, error);
         !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        if (lchown(entry->path().c_str(), customer.uid, customer.gid) != 0) {
            return systemError(QString::fromStdString(entry->path().string()) +
                               QStringLiteral(" cannot be given to the customer"));
        }
    }
    return error ? QString::fromStdString(error.message()) : QString();
}

}  // namespace

HomeReset::HomeReset(QString homeTemplate, QStringList tempRoots)
    : homeTemplate_(std::move(homeTemplate)), tempRoots_(std::move(tempRoots)) {}

QStringList HomeReset::defaultTempRoots() {
    return {QStringLiteral("/tmp"), QStringLiteral("/var/tmp"), QStringLiteral("/dev/shm")};
}

QString HomeReset::refusal(const QString& asked, const QString& configuredUser,
                           Customer* customer) const {
    // The name must match the configured user exactly; an empty name is refused even when the
    // configured user is empty too.
    if (asked.isEmpty() || asked != configuredUser) {
        return QStringLiteral("\"%1\" is not the customer user of the settings (\"%2\")")
            .arg(asked, configuredUser);
    }
    const passwd* account = getpwnam(asked.toLocal8Bit().constData());
    if (account == nullptr) {
        return QStringLiteral("there is no user \"%1\"").arg(asked);
    }
    if (account->pw_uid < kFirstOrdinaryUid || account->pw_uid == kNobody) {
        return QStringLiteral("\"%1\" is an account of the system's (uid %2)")
            .arg(asked)
            .arg(account->pw_uid);
    }
    const QString home = QString::fromLocal8Bit(account->pw_dir);
    // For "/home/guest" the name is "guest". "/home/a/b" (a slash in the name), "/home/" (an empty
    // name) and "/home/./x" (cleanPath changes it) are all refused.
    const QString name = home.mid(kHomes.size() + 1);
    if (!home.startsWith(kHomes + u'/') || name.isEmpty() || name.contains(u'/') ||
        name.startsWith(u'.') || QDir::cleanPath(home) != home) {
        return QStringLiteral("the home %1 is not a folder directly under /home").arg(home);
    }
    struct stat info {};
    // run creates and renames entries in /home and relies on nobody but root being able to change
    // them.
    if (!isRealFolder(kHomes, &info) || info.st_uid != 0 || (info.st_mode & S_IWOTH) != 0) {
        return QStringLiteral("/home is not a folder of root's that only root may change");
    }
    // A home that does not exist yet is allowed, and run then only puts the fresh one in place;
    // one that exists must be a real folder owned by the customer.
    if (lstat(home.toLocal8Bit().constData(), &info) == 0 &&
        (!S_ISDIR(info.st_mode) || info.st_uid != account->pw_uid)) {
        return QStringLiteral("%1 is not a folder of %2's").arg(home, asked);
    }
    if (!isRealFolder(homeTemplate_, &info) || info.st_uid != 0 ||
        (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return QStringLiteral("the template %1 is not a folder of root's that only root may change")
            .arg(homeTemplate_);
    }
    *customer = {asked, account->pw_uid, account->pw_gid, home};
    return QString();
}

QString HomeReset::run(const Customer& customer) const {
    // Processes are ended first, so none of them can write new temporary files or hold on to the
    // home while it is replaced.
    QString problem = endProcesses(customer.uid);
    for (const QString& root : tempRoots_) {
        // Clearing stops at the first root that fails, and that failure is the one reported.
        if (problem.isEmpty()) {
            problem = removeFilesOf(customer.uid, root);
        }
    }
    if (!problem.isEmpty()) {
        return problem;
    }
    // Leftovers of an interrupted earlier run are removed before new hidden folders are made.
    removeLeftovers();

    QString fresh;
    problem = makeFolder(kFreshPrefix, &fresh);
    if (!problem.isEmpty()) {
        return problem;
    }
    std::error_code error;
    // copy_symlinks copies links as links; the empty folder made by mkdtemp receives the
    // template's contents.
    fs::copy(pathOf(homeTemplate_), pathOf(fresh),
             fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    problem = error ? QStringLiteral("the template cannot be copied: ") +
                          QString::fromStdString(error.message())
                    : giveTo(fresh, customer);
    if (!problem.isEmpty()) {
        // A failed copy or handover removes the fresh folder, so no half-made home is left behind.
        fs::remove_all(pathOf(fresh), error);
        return problem;
    }

    QString old;
    struct stat info {};
    const QByteArray home = customer.home.toLocal8Bit();
    // rename may replace an empty folder, so the old home takes the place of the empty folder that
    // mkdtemp just made.
    if (lstat(home.constData(), &info) == 0) {
        problem = makeFolder(kOldPrefix, &old);
        if (problem.isEmpty() && rename(home.constData(), old.toLocal8Bit().constData()) != 0) {
            problem = systemError(QStringLiteral("the old home cannot be moved aside"));
        }
    }
    // This step is skipped when the old home could not be moved aside.
    if (problem.isEmpty() && rename(fresh.toLocal8Bit().constData(), home.constData()) != 0) {
        problem = systemError(QStringLiteral("the fresh home cannot be put in place"));
    }
    // This removes the old home now renamed aside, and also the fresh folder if it could not be
    // put in place; it runs whether or not the swap worked.
    removeLeftovers();
    return problem;
}

}  // namespace zk::cl
