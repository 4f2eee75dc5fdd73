/*
 * Reads the UDP ports and the wire encoding from the per-user registry, and wraps one QUdpSocket
 * bound on all IPv4 interfaces that turns each waiting datagram into a datagramReceived signal.
 * open replaces any earlier socket, so a reopen first frees the old port. send and readPending do
 * nothing once close has cleared the socket.
 */
#include "link/ClientEndpoint.h"

#include "options/ZkRegistry.h"

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QVariant>

namespace zk {

LinkSettings LinkSettings::fromRegistry(const ZkRegistry& registry) {
    LinkSettings s;
    const auto port = [&](const char* name, quint16 fallback) {
        const int value = registry.RegReadInteger(QLatin1String(name));
        // A stored value of zero, below zero or above 65535 keeps the default: for example 70000
        // read for UdpServerPort leaves the server port at 3773.
        return value > 0 && value < 65536 ? quint16(value) : fallback;
    };
    s.serverPort = port("UdpServerPort", s.serverPort);
    s.clientPort = port("UdpClientPort", s.clientPort);
    s.gatewayPort = port("UdpGatewayPort", s.gatewayPort);
    // Only the text utf-8, in any letter case, turns UTF-8 on; any other text keeps Windows-1251.
    s.utf8 = registry.RegReadString(QStringLiteral("UdpEncoding"))
                 .compare(QLatin1String("utf-8"), Qt::CaseInsensitive) == 0;
    return s;
}

ClientEndpoint::~ClientEndpoint() {
    close();
}

bool ClientEndpoint::open(quint16 port) {
    close();
    auto* socket = new QUdpSocket(this);
    if (!socket->bind(QHostAddress::AnyIPv4, port)) {
        delete socket;
        return false;
    }
    // A receive buffer of 1 << 20 bytes lets datagrams from many computers wait between readyRead
    // signals.
    socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, QVariant(1 << 20));
    connect(socket, &QUdpSocket::readyRead, this, &ClientEndpoint::readPending);
    socket_ = socket;
    return true;
}

void ClientEndpoint::close() {
    if (socket_) {
        // Closed now, so the port is free; deleted later, as this may run inside its own signal.
        socket_->close();
        socket_->deleteLater();
        socket_ = nullptr;
    }
}

void ClientEndpoint::send(const QString& address, quint16 port, const QByteArray& payload) {
    if (socket_) {
        socket_->writeDatagram(payload, QHostAddress(address), port);
    }
}

void ClientEndpoint::readPending() {
    // socket_ is checked again on every pass, since a slot of datagramReceived may close the
    // endpoint.
    while (socket_ && socket_->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket_->receiveDatagram(kMaxDatagram);
        bool isV4 = false;
        // A sender given as an IPv4-mapped IPv6 address is turned into its plain dotted form, so
        // it can be compared with the IP text of the club computers.
        const quint32 v4 = datagram.senderAddress().toIPv4Address(&isV4);
        const QString sender =
            isV4 ? QHostAddress(v4).toString() : datagram.senderAddress().toString();
        Q_EMIT datagramReceived(datagram.data(), sender);
    }
}

}  // namespace zk
