/*
 * Makes a temporary local account for tests with useradd, named from the role and this process's
 * id, and keeps its uid and gid. The destructor deletes the account and its home with userdel.
 * runAs only builds a setpriv command line that runs a program as that user. error_ stays empty
 * when the account is ready.
 */
#include "zkcl/ThrowawayUser.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

namespace zk::cl::test {
namespace {

// Output and errors are merged, so a failure message holds both. The result is empty on success.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) {
        return program + QStringLiteral(" did not run: ") + process.errorString();
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAll());
    }
    return QString();
}

}  // namespace

QString ThrowawayUser::cannotMakeAccounts() {
    // Needs root, and the tools useradd, userdel and setpriv on the path. The first one missing is
    // named.
    if (geteuid() != 0) {
        return QStringLiteral("needs root to make throw-away users");
    }
    for (const char* tool : {"useradd", "userdel", "setpriv"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
            return QStringLiteral("%1 is missing (Debian packages passwd, util-linux)")
                .arg(QLatin1String(tool));
        }
    }
    return QString();
}

ThrowawayUser::ThrowawayUser(const QString& role, const Options& options)
    : name_(QStringLiteral("zkt-%1-%2").arg(role).arg(QCoreApplication::applicationPid())) {
    error_ = cannotMakeAccounts();
    if (!error_.isEmpty()) {
        return;
    }
    home_ = options.home.isEmpty() ? QStringLiteral("/home/") + name_ : options.home;
    QStringList arguments{QStringLiteral("--shell"), QStringLiteral("/bin/sh"),
                          QStringLiteral("--user-group"), QStringLiteral("--home-dir"), home_};
    arguments << (options.makeHome ? QStringLiteral("--create-home")
                                   : QStringLiteral("--no-create-home"));
    if (options.system) {
        arguments << QStringLiteral("--system");
    }
    // name_ is passed as the last argument, after the options.
    error_ = run(QStringLiteral("useradd"), arguments << name_);
    if (!error_.isEmpty()) {
        // Clearing name_ keeps the destructor from deleting an account this object did not make.
        name_.clear();
        return;
    }
    const passwd* account = getpwnam(name_.toLocal8Bit().constData());
    // name_ is kept here, so the destructor still removes the account useradd reported making.
    if (account == nullptr) {
        error_ = QStringLiteral("useradd made no user ") + name_;
        return;
    }
    uid_ = account->pw_uid;
    gid_ = account->pw_gid;
}

ThrowawayUser::~ThrowawayUser() {
    if (!name_.isEmpty()) {
        // --remove also deletes the home folder. The result is ignored.
        run(QStringLiteral("userdel"),
            {QStringLiteral("--force"), QStringLiteral("--remove"), name_});
    }
}

// Builds the argument list only, with setpriv first. --clear-groups drops supplementary groups, so
// the program runs with just this user's uid and gid.
QStringList ThrowawayUser::runAs(const QString& program, const QStringList& arguments) const {
    return QStringList{QStringLiteral("setpriv"),
                       QStringLiteral("--reuid=%1").arg(uid_),
                       QStringLiteral("--regid=%1").arg(gid_),
                       QStringLiteral("--clear-groups"),
                       QStringLiteral("--"),
                       program} +
           arguments;
}

}  // namespace zk::cl::test
