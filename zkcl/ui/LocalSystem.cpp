/*
 * Answers the engine's system requests on the club computer by handing each to a helper: reports
 * to SystemReport, ending programs to TaskKiller, power, session and clock changes to
 * PowerControl, sounds to the shipped files. The customer's user id is looked up once at
 * construction and given to TaskKiller, so customerUid_ must stay declared before killer_. Power
 * results are logged as info or as a warning by their done flag.
 */
#include "ui/LocalSystem.h"

#include "desktop/CleanDesktop.h"
#include "desktop/SoundFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>
#include <QUrl>
#ifdef ZKCL_WITH_SOUND
#include <QSoundEffect>
#endif

#include <pwd.h>

namespace zk::cl {
namespace {

Q_LOGGING_CATEGORY(lcSystem, "zkcl.system")

// Ending the client by name would unlock nothing but leave the computer without its client.
QStringList protectedNames() {
    // The running executable's own file name and "zkcl" are both refused, covering the client
    // whatever its file is called.
    return {QFileInfo(QCoreApplication::applicationFilePath()).fileName(), QStringLiteral("zkcl")};
}

void logResult(const PowerResult& result) {
    if (result.done) {
        qCInfo(lcSystem).noquote() << result.message;
    } else {
        qCWarning(lcSystem).noquote() << result.message;
    }
}

// -1 for a user the system does not know: then nobody's programs are ended.
qint64 uidOf(const QString& user) {
    // The name goes to the user database in the local 8-bit encoding; the uid is read before any
    // other lookup can reuse the result.
    const passwd* account = getpwnam(user.toLocal8Bit().constData());
    if (account == nullptr) {
        qCWarning(lcSystem).noquote() << "there is no customer user" << user;
        return -1;
    }
    return account->pw_uid;
}

}  // namespace

LocalSystem::LocalSystem(const QString& customerUser, QObject* parent)
    : QObject(parent),
      customerUid_(uidOf(customerUser)),
      killer_(protectedNames(), QCoreApplication::applicationPid(), customerUid_) {}

QString LocalSystem::version() {
    return QStringLiteral(ZKCL_VERSION);
}

QString LocalSystem::extendedInfo() {
    return report_.extendedInfo(version(), {QStringLiteral("/"), QDir::homePath()});
}

QString LocalSystem::hardwareList() {
    return report_.hardwareList();
}

QString LocalSystem::tasksList() {
    return report_.tasksList();
}

void LocalSystem::killTask(const QString& name) {
    const KillResult first = killer_.kill(name);
    if (!first.problem.isEmpty()) {
        // The server's name is cut to 60 characters for the warning.
        qCWarning(lcSystem).noquote() << "killtask" << name.left(60) << ":" << first.problem;
    }
    // A partial kill still goes on to the second step for those it reached.
    if (first.signalled.isEmpty()) {
        return;
    }
    qCInfo(lcSystem).noquote() << "killtask" << name << ": asked" << first.signalled.size()
                               << "process(es) to end";
    // first is copied into the lambda, and its shared `reached` keeps the processes held until
    // finish() runs; with this as the context, the step is dropped if LocalSystem is destroyed
    // first.
    QTimer::singleShot(TaskKiller::kGrace, this, [this, first, name] {
        const KillResult last = killer_.finish(first);
        if (!last.signalled.isEmpty()) {
            qCInfo(lcSystem).noquote() << "killtask" << name << ":" << last.signalled.size()
                                       << "process(es) did not end and were killed";
        }
    });
}

void LocalSystem::reboot() {
    logResult(power_.reboot());
}

void LocalSystem::powerOff() {
    logResult(power_.powerOff());
}

void LocalSystem::endSession() {
    // A CleanDesktop, once set, ends the sessions and clears the desktop; without one PowerControl
    // ends the customer's sessions, and nothing happens when the customer user is unknown (-1).
    if (desktop_) {
        desktop_->endSessions();
    } else if (customerUid_ >= 0) {
        logResult(power_.endSessionsOf(uint(customerUid_)));
    }
}

void LocalSystem::setClock(const QDateTime& localTime) {
    logResult(power_.setClock(localTime));
}

void LocalSystem::playSound(const QString& name) {
    const QString path = soundPath(name, soundDirs());
    if (path.isEmpty()) {
        // No file was found for the name in the sound folders.
        qCInfo(lcSystem) << "no sound" << name.left(60) << "to play";
        return;
    }
    qCInfo(lcSystem).noquote() << "playing" << name;
#ifdef ZKCL_WITH_SOUND
    if (!sound_) {
        // Made on first use and reused; setSource replaces the sound played before.
        sound_ = new QSoundEffect(this);
    }
    sound_->setSource(QUrl::fromLocalFile(path));
    sound_->play();
#endif
}

// The lock is a system service that only the computer's administrator may switch off: the
// client ends as asked and the service manager starts it again, locked.
void LocalSystem::uninstall() {
    qCInfo(lcSystem) << "the client is a service of the system's: the administrator removes it"
                        " (systemctl disable --now zkcl.service)";
}

void LocalSystem::quit(int exitCode) {
    // After the current message: the engine is still on the stack.
    QTimer::singleShot(0, qApp, [exitCode] { QCoreApplication::exit(exitCode); });
}

}  // namespace zk::cl
