#pragma once

#include "core/ClientSettings.h"

#include <QHash>
#include <QObject>

class QUdpSocket;

namespace zk::cl {

// The client's UDP socket: takes the server's datagrams and nobody else's, and sends answers to
// the server's port.
class ServerLink : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxDatagram = 8192;

    struct Counts {
        qint64 taken = 0;
        qint64 strangers = 0;
        qint64 malformed = 0;
    };

    explicit ServerLink(const ClientSettings& settings, QObject* parent = nullptr);

    // Binds the listening port; false, with the reason, when it is taken or not ours.
    bool open(QString* error);
    void send(const QString& body);
    const Counts& counts() const { return counts_; }

Q_SIGNALS:
    void received(const zk::DecodedMessage& message);

private:
    void readPending();
    void take(const QByteArray& datagram, const QHostAddress& sender);

    ClientSettings settings_;
    QUdpSocket* socket_;
    Counts counts_;
    QHash<QString, bool> strangersLogged_;
};

}  // namespace zk::cl
