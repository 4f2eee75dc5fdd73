#pragma once

#include "core/ClientSystem.h"
#include "desktop/PowerControl.h"
#include "system/SystemReport.h"
#include "system/TaskKiller.h"

#include <QObject>

class QSoundEffect;

namespace zk::cl {

class CleanDesktop;

// The club computer itself, as the engine's requests reach it: the reports read from the
// system, the customer's processes ended, logind and timedated asked, the shipped sounds played.
class LocalSystem : public QObject, public ClientSystem {
    Q_OBJECT
public:
    // `customerUser`: the user the customer's desktop runs as.
    explicit LocalSystem(const QString& customerUser, QObject* parent = nullptr);

    QString extendedInfo() override;
    QString hardwareList() override;
    QString tasksList() override;
    void killTask(const QString& name) override;
    void reboot() override;
    void powerOff() override;
    void endSession() override;
    void setClock(const QDateTime& localTime) override;
    void playSound(const QString& name) override;
    void uninstall() override;
    void quit(int exitCode) override;

    static QString version();
    // From now on the customer's sessions end through `desktop`, which clears them as between
    // two customers.
    void endSessionsThrough(CleanDesktop* desktop) { desktop_ = desktop; }

private:
    qint64 customerUid_;
    SystemReport report_;
    TaskKiller killer_;
    PowerControl power_;
    QSoundEffect* sound_ = nullptr;
    CleanDesktop* desktop_ = nullptr;
};

}  // namespace zk::cl
