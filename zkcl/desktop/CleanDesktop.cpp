#include "desktop/CleanDesktop.h"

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

}  // namespace

CleanDesktop::CleanDesktop(const QString& user, QString stateFile, QString busAddress,
                           std::chrono::milliseconds retry, QObject* parent)
    : QObject(parent),
      user_(user),
      stateFile_(std::move(stateFile)),
      logind_(busAddress),
      reset_(user, busAddress),
      retry_(new QTimer(this)) {
    retry_->setSingleShot(true);
    retry_->setInterval(retry);
    connect(retry_, &QTimer::timeout, this, &CleanDesktop::clear);
    connect(&reset_, &HomeResetUnit::ended, this, &CleanDesktop::resetEnded);
    QFile file(stateFile_);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray kept = file.readAll();
        stage_ = kept == kLeaving ? Stage::Leaving : kept == kInUse ? Stage::InUse : Stage::Clean;
    }
}

void CleanDesktop::setStage(Stage stage) {
    const bool wasReady = ready();
    stage_ = stage;
    QDir().mkpath(QFileInfo(stateFile_).absolutePath());
    if (stage == Stage::Clean) {
        QFile::remove(stateFile_);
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

void CleanDesktop::clear() {
    if (clearing_ || stage_ != Stage::Leaving) {
        return;
    }
    clearing_ = true;
    // The reset ends what is left of the customer's programs itself; ending the sessions first
    // lets the display manager see them end and start a fresh one.
    if (const passwd* account = getpwnam(user_.toLocal8Bit().constData())) {
        const PowerResult ended = logind_.endSessionsOf(account->pw_uid);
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
        qCWarning(lcDesktop).noquote()
            << message << "- the computer stays locked; trying again in"
            << std::chrono::duration_cast<std::chrono::seconds>(retry_->intervalAsDuration())
                   .count()
            << "s";
        retry_->start();
        return;
    }
    qCInfo(lcDesktop).noquote() << message << "- the desktop is ready for the next customer";
    setStage(Stage::Clean);
}

}  // namespace zk::cl
