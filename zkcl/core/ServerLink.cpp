#include "core/ServerLink.h"

#include "protocol/Wire.h"

#include <QLoggingCategory>
#include <QNetworkDatagram>
#include <QUdpSocket>

namespace zk::cl {
namespace {

Q_LOGGING_CATEGORY(lcLink, "zkcl.link")

constexpr int kLoggedStrangers = 100;

// The sender as a plain IPv4 address, also when the socket reports it IPv4-mapped.
QHostAddress plainIPv4(const QHostAddress& address) {
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    return ok ? QHostAddress(v4) : address;
}

}  // namespace

ServerLink::ServerLink(const ClientSettings& settings, QObject* parent)
    : QObject(parent), settings_(settings), socket_(new QUdpSocket(this)) {
    connect(socket_, &QUdpSocket::readyRead, this, &ServerLink::readPending);
}

bool ServerLink::open(QString* error) {
    if (!socket_->bind(settings_.listenAddress, settings_.listenPort)) {
        *error = QStringLiteral("cannot listen on %1:%2: %3")
                     .arg(settings_.listenAddress.toString())
                     .arg(settings_.listenPort)
                     .arg(socket_->errorString());
        return false;
    }
    return true;
}

void ServerLink::send(const QString& body) {
    socket_->writeDatagram(encodeWire(EncodeMessage(body), settings_.encoding),
                           settings_.serverAddress, settings_.serverPort);
}

void ServerLink::readPending() {
    while (socket_->hasPendingDatagrams()) {
        const qint64 size = socket_->pendingDatagramSize();
        const QNetworkDatagram datagram = socket_->receiveDatagram(qMax<qint64>(size, 0));
        if (size > kMaxDatagram) {
            ++counts_.malformed;
            qCInfo(lcLink) << "a datagram of" << size << "bytes dropped: too long";
            continue;
        }
        take(datagram.data(), plainIPv4(datagram.senderAddress()));
    }
}

void ServerLink::take(const QByteArray& datagram, const QHostAddress& sender) {
    if (sender != settings_.serverAddress) {
        ++counts_.strangers;
        const QString who = sender.toString();
        if (strangersLogged_.size() < kLoggedStrangers && !strangersLogged_.contains(who)) {
            strangersLogged_.insert(who, true);
            qCInfo(lcLink).noquote()
                << "datagrams from" << who << "are dropped: only the club server is obeyed";
        }
        return;
    }
    const DecodedMessage message = DecodeMessage(decodeWire(datagram, settings_.encoding));
    if (message.version != wire::kVersion || message.name.isEmpty()) {
        ++counts_.malformed;
        qCInfo(lcLink) << "a datagram that is no message dropped:" << datagram.left(40);
        return;
    }
    ++counts_.taken;
    Q_EMIT received(message);
}

}  // namespace zk::cl
