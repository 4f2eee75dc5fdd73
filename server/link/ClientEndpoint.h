#pragma once

#include <QHostAddress>
#include <QObject>

class QUdpSocket;

namespace zk {

class ZkRegistry;

// Where the server listens and where it sends. The defaults are what the club clients use;
// the per-user settings may change them, so that tests and a second server can run side by side.
struct LinkSettings {
    quint16 serverPort = 3773;   // we listen here
    quint16 clientPort = 3774;   // club computers listen here
    quint16 gatewayPort = 3773;  // the internet gateway host listens here
    bool utf8 = false;           // the wire speaks Windows-1251 unless told otherwise

    static LinkSettings fromRegistry(const ZkRegistry& registry);
};

// The server's UDP socket: one datagram per message, sends never wait and never complain.
class ClientEndpoint : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxDatagram = 8192;

    using QObject::QObject;
    ~ClientEndpoint() override;

    // False when the port cannot be bound.
    bool open(quint16 port);
    void close();
    bool isOpen() const { return socket_ != nullptr; }
    void send(const QString& address, quint16 port, const QByteArray& payload);

Q_SIGNALS:
    // The payload, cut to kMaxDatagram bytes, and the sender's IPv4 address as text.
    void datagramReceived(const QByteArray& payload, const QString& sender);

private:
    void readPending();

    QUdpSocket* socket_ = nullptr;
};

}  // namespace zk
