/*
 * Polls once a second whether the computer's session id is still the one captured by start(). When
 * it has changed or ended, check stops the timer and rejects the dialog. A computer with no
 * session at start() records 0, which fails every later check, so the dialog is closed within a
 * second even if a session begins meanwhile.
 */
#include "console/SessionWatch.h"

#include "club/TClub.h"

#include <QDialog>

namespace zk {

SessionWatch::SessionWatch(TClub& club, int computerId, QDialog* dialog)
    : QObject(dialog), club_(club), computerId_(computerId), dialog_(dialog) {
    timer_.setObjectName(QStringLiteral("timerAdd"));
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, &SessionWatch::check);
}

void SessionWatch::start() {
    const TComputer& c = club_.ComputersGetIndex(computerId_);
    sessionId_ = c.session ? c.session->idSessions : 0;
    timer_.start();
}

bool SessionWatch::check() {
    const TComputer& c = club_.ComputersGetIndex(computerId_);
    if (c.session && c.session->idSessions == sessionId_ && sessionId_ != 0) {
        return true;
    }
    timer_.stop();
    dialog_->reject();
    return false;
}

}  // namespace zk
