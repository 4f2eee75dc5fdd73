#pragma once

#include <QDBusObjectPath>
#include <QObject>
#include <QString>

#include <chrono>

class QTimer;

namespace zk::cl {

// Has systemd run zelkar-home-reset@USER.service, which puts the customer's home back from the
// template as root, and says when the unit's job has ended. The club's polkit rule lets the
// client's service user start that unit and no other.
class HomeResetUnit : public QObject {
    Q_OBJECT
public:
    // Far more than copying a home template takes; a job still running then is counted failed.
    static constexpr std::chrono::minutes kLongest{2};

    HomeResetUnit(const QString& user, QString busAddress, QObject* parent = nullptr);
    ~HomeResetUnit() override;

    QString unit() const { return unit_; }
    // Asks systemd to start the unit; ended() follows, also when it could not be started.
    void start();

Q_SIGNALS:
    void ended(bool done, const QString& message);

private Q_SLOTS:
    void jobRemoved(uint id, const QDBusObjectPath& job, const QString& unit,
                    const QString& result);

private:
    void finish(bool done, const QString& message);
    void disconnectBus();

    QString unit_;
    QString busAddress_;
    QString connectionName_;
    QTimer* deadline_;
    bool waiting_ = false;
};

}  // namespace zk::cl
