#pragma once

#include "desktop/DesktopClock.h"
#include "desktop/HomeResetUnit.h"
#include "desktop/PowerControl.h"

#include <QObject>
#include <QString>

#include <chrono>

class QTimer;

namespace zk::cl {

class ClientEngine;
struct ClientSettings;

// Gives every customer a desktop the last one never touched. Once the computer locks after a
// customer had the desktop, the customer user's sessions are ended through logind, his home is
// put back from the template by the reset unit, and the display manager is started anew, which
// logs him on again; until that has worked the desktop is not ready, and a failure is tried
// again. How far it got is kept in a file, so that a client that falls meanwhile (the X server
// ends with the session) finishes the work when it starts again.
class CleanDesktop : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kRetry{10};

    // `stateFile` holds the stage; `busAddress` is the system bus.
    CleanDesktop(const QString& user, QString stateFile, QString busAddress,
                 DesktopClock clock = steadyMs, QObject* parent = nullptr);

    // Clears the desktop between the customers of `engine` and keeps it from unlocking until
    // that is done, when the settings ask for a clean desktop; else nullptr. A clearing cut
    // short at an earlier start is done again at once.
    static CleanDesktop* guard(ClientEngine& engine, const ClientSettings& settings,
                               const QString& busAddress, DesktopClock clock = steadyMs,
                               QObject* parent = nullptr);

    // False from a customer's leaving until his programs and files are gone.
    bool ready() const { return stage_ != Stage::Leaving; }

    // At the client's start: a clearing that was cut short is done again, before anyone gets
    // the desktop.
    void resume();
    // The customer has the desktop: from now on there is something to clear.
    void customerHasDesktop();
    // The computer was locked: whoever had the desktop has left it.
    void computerLocked();
    // The customer's sessions must end now, whatever the stage: they are cleared as between
    // two customers.
    void endSessions();
    // Now and then while the desktop is not ready (the object's own beat calls it every
    // second): a failed clearing is tried again kRetry after its failure, and a reset that runs
    // too long is counted failed.
    void tick();

Q_SIGNALS:
    void readyChanged(bool ready);

private:
    enum class Stage { Clean, InUse, Leaving };

    void setStage(Stage stage);
    void clear();
    void resetEnded(bool done, const QString& message);
    void retryLater(const QString& failure);

    QString user_;
    QString stateFile_;
    DesktopClock clock_;
    PowerControl system_;
    HomeResetUnit reset_;
    QTimer* beat_;
    Stage stage_ = Stage::Clean;
    bool clearing_ = false;
    qint64 retryAt_ = -1;  // when a failed clearing is tried again; -1 while none waits
};

}  // namespace zk::cl
