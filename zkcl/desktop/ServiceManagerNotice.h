#pragma once

#include <QByteArray>
#include <QString>

namespace zk::cl {

// Tells systemd how the service stands (sd_notify's protocol: one datagram to the socket named
// by NOTIFY_SOCKET). The client says READY=1 once its lock holds the keyboard and the mouse and
// the desktop is clear, so that whatever waits for the service's start (the display manager's
// set-up script) waits for the lock.
class ServiceManagerNotice {
public:
    // Empty when there was nobody to tell or the notice went out; else why it did not.
    static QString send(const QByteArray& state);
};

}  // namespace zk::cl
