#include "desktop/CleanDesktop.h"

#include "core/ClientEngine.h"
#include "core/ClientSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QTimer>

#include <pwd.h>

using namespace Qt::StringLiterals;

namespace zk::cl {
namespace {

Q_LOGGING_CATEGORY(lcDesktop, "zkcl.desktop")

const QByteArray kInUse = "in use\n";
const QByteArray kLeaving = "leaving\n";
constexpr std::chrono::seconds kBeat{1};

}  // namespace

CleanDesktop::CleanDesktop(const QString& user, QString stateFile, QString busAddress,
                           DesktopClock clock, QObject* parent)
    : QObject(parent),
      user_(user),
      stateFile_(std::move(stateFile)),
      clock_(std::move(clock)),
      system_(busAddress),
      reset_(user, busAddress, clock_),
      beat_(new QTimer(this)) {
    beat_->setInterval(kBeat);
    connect(beat_, &QTimer::timeout, this, &CleanDesktop::tick);
    connect(&reset_, &HomeResetUnit::ended, this, &CleanDesktop::resetEnded);
    QFile file(stateFile_);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray kept = file.readAll();
        stage_ = kept == kLeaving ? Stage::Leaving : kept == kInUse ? Stage::InUse : Stage::Clean;
    }
}

CleanDesktop* CleanDesktop::guard(ClientEngine& engine, const ClientSettings& settings,
                                  const QString& busAddress, DesktopClock clock, QObject* parent) {
    if (!settings.cleanDesktop) {
        return nullptr;
    }
    auto* desktop = new CleanDesktop(settings.customerUser, settings.desktopStatePath, busAddress,
                                     std::move(clock), parent);
    engine.setDesktopReady(desktop->ready(), QDateTime::currentDateTime());
    connect(desktop, &CleanDesktop::readyChanged, &engine,
            [&engine](bool ready) { engine.setDesktopReady(ready, QDateTime::currentDateTime()); });
    connect(&engine, &ClientEngine::lockDecided, desktop, &CleanDesktop::computerLocked);
    connect(&engine, &ClientEngine::viewChanged, desktop, [&engine, desktop] {
        if (!engine.view().locked()) {
            desktop->customerHasDesktop();
        }
    });
    desktop->resume();
    return desktop;
}

void CleanDesktop::setStage(Stage stage) {
    const bool wasReady = ready();
    stage_ = stage;
    QDir().mkpath(QFileInfo(stateFile_).absolutePath());
    if (stage == Stage::Clean) {
        QFile::remove(stateFile_);
        beat_->stop();
        retryAt_ = -1;
    } else {
        QSaveFile file(stateFile_);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(stage == Stage::Leaving ? kLeaving : kInUse) < 0 || !file.commit()) {
            qCWarning(lcDesktop).noquote() << "the desktop's stage cannot be kept in" << stateFile_;
        }
    }
    if (wasReady != ready()) {
        Q_EMIT readyChanged(ready());
    }
}

void CleanDesktop::resume() {
    if (stage_ == Stage::Leaving) {
        qCInfo(lcDesktop) << "the last customer's desktop was not cleared completely: clearing it";
        Q_EMIT readyChanged(false);
        clear();
    }
}

void CleanDesktop::customerHasDesktop() {
    if (stage_ == Stage::Clean) {
        setStage(Stage::InUse);
    }
}

void CleanDesktop::computerLocked() {
    if (stage_ != Stage::InUse) {
        return;
    }
    setStage(Stage::Leaving);
    // After the lock windows are drawn: the customer sees the lock first, not a dying desktop.
    QTimer::singleShot(0, this, &CleanDesktop::clear);
}

void CleanDesktop::endSessions() {
    setStage(Stage::Leaving);
    clear();
}

void CleanDesktop::tick() {
    reset_.tick();
    if (retryAt_ >= 0 && clock_() >= retryAt_) {
        retryAt_ = -1;
        clear();
    }
}

void CleanDesktop::clear() {
    if (clearing_ || stage_ != Stage::Leaving) {
        return;
    }
    clearing_ = true;
    retryAt_ = -1;
    beat_->start();
    // The reset ends what is left of the customer's programs itself; ending the sessions first
    // lets the display manager see them end.
    if (const passwd* account = getpwnam(user_.toLocal8Bit().constData())) {
        const PowerResult ended = system_.endSessionsOf(account->pw_uid);
        if (ended.done) {
            qCInfo(lcDesktop).noquote() << ended.message;
        } else {
            qCWarning(lcDesktop).noquote() << ended.message;
        }
    } else {
        qCWarning(lcDesktop).noquote() << "there is no user" << user_;
    }
    qCInfo(lcDesktop).noquote() << "starting" << reset_.unit();
    reset_.start();
}

void CleanDesktop::resetEnded(bool done, const QString& message) {
    clearing_ = false;
    if (!done) {
        retryLater(message);
        return;
    }
    qCInfo(lcDesktop).noquote() << message;
    // Restarting the display manager takes the client's display away, and with it the client,
    // soon after systemd has answered. The desktop is counted clean as soon as the answer is in:
    // a client that fell before it clears the desktop again at its next start, one that falls
    // after does not clear it, and restart the display manager, over and over.
    const PowerResult restart = system_.restartDisplayManager();
    if (!restart.done) {
        // Tried again from the start, since the stage kept knows no step in between; a reset
        // done twice costs only time.
        retryLater(restart.message);
        return;
    }
    qCInfo(lcDesktop).noquote() << restart.message
                                << "- the desktop is ready for the next customer";
    setStage(Stage::Clean);
}

void CleanDesktop::retryLater(const QString& failure) {
    qCWarning(lcDesktop).noquote()
        << failure << "- the computer stays locked; trying again in" << kRetry.count() << "s";
    retryAt_ = clock_() + std::chrono::milliseconds(kRetry).count();
}

}  // namespace zk::cl
