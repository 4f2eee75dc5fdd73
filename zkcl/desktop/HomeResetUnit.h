#pragma once

#include "desktop/DesktopClock.h"

#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <chrono>

namespace zk::cl {

// Has systemd run zelkar-home-reset@USER.service, which puts the customer's home back from the
// template as root, and says when the unit's job has ended. The club's polkit rule lets the
// client's service user start that unit and no other.
class HomeResetUnit : public QObject {
    Q_OBJECT
public:
    // Far more than copying a home template takes; a job still running then is counted failed.
    static constexpr std::chrono::minutes kLongest{2};

    HomeResetUnit(const QString& user, QString busAddress, DesktopClock clock = steadyMs,
                  QObject* parent = nullptr);
    ~HomeResetUnit() override;

    QString unit() const { return unit_; }
    // Asks systemd to start the unit; ended() follows, also when it could not be started.
    void start();
    // Whether a start waits for its job to end.
    bool running() const { return waiting_; }
    // Now and then while running(): a job that has not ended kLongest after its start is
    // counted failed.
    void tick();

Q_SIGNALS:
    void ended(bool done, const QString& message);

private Q_SLOTS:
    void jobRemoved(const QDBusMessage& removed);

private:
    void finish(bool done, const QString& message);
    void disconnectBus();

    QString unit_;
    QString busAddress_;
    DesktopClock clock_;
    QString connectionName_;
    qint64 deadline_ = 0;
    bool waiting_ = false;
};

}  // namespace zk::cl
