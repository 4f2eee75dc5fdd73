#include "ui/LocalSystem.h"

#include "desktop/Installation.h"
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

namespace zk::cl {
namespace {

Q_LOGGING_CATEGORY(lcSystem, "zkcl.system")

// Ending the client by name would unlock nothing but leave the computer without its client.
QStringList protectedNames() {
    return {QFileInfo(QCoreApplication::applicationFilePath()).fileName(), QStringLiteral("zkcl")};
}

void logResult(const PowerResult& result) {
    if (result.done) {
        qCInfo(lcSystem).noquote() << result.message;
    } else {
        qCWarning(lcSystem).noquote() << result.message;
    }
}

}  // namespace

LocalSystem::LocalSystem(QObject* parent)
    : QObject(parent), killer_(protectedNames(), QCoreApplication::applicationPid()) {}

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
        qCWarning(lcSystem).noquote() << "killtask" << name.left(60) << ":" << first.problem;
    }
    if (first.signalled.isEmpty()) {
        return;
    }
    qCInfo(lcSystem).noquote() << "killtask" << name << ": asked" << first.signalled.size()
                               << "process(es) to end";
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
    logResult(power_.endSession());
}

void LocalSystem::setClock(const QDateTime& localTime) {
    logResult(power_.setClock(localTime));
}

void LocalSystem::playSound(const QString& name) {
    const QString path = soundPath(name, soundDirs());
    if (path.isEmpty()) {
        qCInfo(lcSystem) << "no sound" << name.left(60) << "to play";
        return;
    }
    qCInfo(lcSystem).noquote() << "playing" << name;
#ifdef ZKCL_WITH_SOUND
    if (!sound_) {
        sound_ = new QSoundEffect(this);
    }
    sound_->setSource(QUrl::fromLocalFile(path));
    sound_->play();
#endif
}

void LocalSystem::uninstall() {
    for (const QString& line : Installation().uninstall()) {
        qCInfo(lcSystem).noquote() << line;
    }
}

void LocalSystem::quit(int exitCode) {
    // After the current message: the engine is still on the stack.
    QTimer::singleShot(0, qApp, [exitCode] { QCoreApplication::exit(exitCode); });
}

}  // namespace zk::cl
