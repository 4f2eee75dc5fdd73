#include "TTCPRedirect.h"

#include <QTimer>

namespace zk {

namespace {

// How long a closing side may take to hand its last bytes to a peer that stopped reading.
constexpr int kLingerMs = 60000;

void keepAlive(QTcpSocket& socket) {
    socket.setReadBufferSize(TTCPRedirect::kBufferSize);
    // A computer that vanishes without a word is found by the system in the end.
    socket.setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
}

}  // namespace

TTCPRedirect::TTCPRedirect(QTcpSocket* client, TIPInfo& info, const std::atomic<bool>& active,
                           const QHostAddress& target, quint16 targetPort,
                           std::atomic<int>& openSockets, QObject* parent)
    : QObject(parent),
      client_{client},
      target_{new QTcpSocket(this)},
      info_(info),
      active_(active),
      openSockets_(openSockets),
      buffer_(kBufferSize, Qt::Uninitialized) {
    openSockets_ += 2;
    client->setParent(this);
    keepAlive(*client);
    keepAlive(*target_.socket);

    connect(client, &QTcpSocket::readyRead, this, &TTCPRedirect::clientReadable);
    connect(target_.socket, &QTcpSocket::readyRead, this, &TTCPRedirect::targetReadable);
    // Room on one side lets the other read again; a connect relays what waited for it.
    connect(target_.socket, &QTcpSocket::bytesWritten, this, &TTCPRedirect::clientReadable);
    connect(client, &QTcpSocket::bytesWritten, this, &TTCPRedirect::targetReadable);
    connect(target_.socket, &QTcpSocket::connected, this, &TTCPRedirect::clientReadable);
    connect(client, &QTcpSocket::disconnected, this,
            [this] { sideClosed(client_, target_, info_.bytesOut); });
    connect(target_.socket, &QTcpSocket::disconnected, this,
            [this] { sideClosed(target_, client_, info_.bytesIn); });
    connect(client, &QTcpSocket::errorOccurred, this, &TTCPRedirect::failed);
    connect(target_.socket, &QTcpSocket::errorOccurred, this, &TTCPRedirect::failed);

    target_.socket->connectToHost(target, targetPort);
    if (client->state() != QAbstractSocket::ConnectedState) {
        // The computer gave up before it was taken over: its disconnect came and went.
        QTimer::singleShot(0, this, &TTCPRedirect::release);
    }
}

TTCPRedirect::~TTCPRedirect() {
    openSockets_ -= 2;
}

bool TTCPRedirect::mayRelay() const {
    return active_ && info_.allowed;
}

void TTCPRedirect::relay(Side& from, Side& to, std::atomic<quint32>& counter, bool untilEmpty) {
    if (to.socket->state() != QAbstractSocket::ConnectedState) {
        return;
    }
    while (from.socket->bytesAvailable() > 0 &&
           (untilEmpty || to.socket->bytesToWrite() < kBufferSize)) {
        const qint64 n = from.socket->read(buffer_.data(), kBufferSize);
        if (n <= 0) {
            return;
        }
        to.socket->write(buffer_.constData(), n);
        counter.fetch_add(quint32(n), std::memory_order_relaxed);
    }
}

void TTCPRedirect::readable(Side& from, Side& to, std::atomic<quint32>& counter) {
    if (released_ || from.closed) {
        return;
    }
    if (!mayRelay()) {
        release();
        return;
    }
    if (!to.closed) {
        relay(from, to, counter, false);
    }
}

void TTCPRedirect::clientReadable() {
    readable(client_, target_, info_.bytesOut);
}

void TTCPRedirect::targetReadable() {
    readable(target_, client_, info_.bytesIn);
}

void TTCPRedirect::sideClosed(Side& from, Side& to, std::atomic<quint32>& counter) {
    if (released_) {
        return;
    }
    if (!from.closed) {
        from.closed = true;
        if (!to.closed) {
            if (to.socket->state() != QAbstractSocket::ConnectedState) {
                release();  // the target was still being reached: nothing to hand over
                return;
            }
            if (mayRelay()) {
                relay(from, to, counter, true);
            }
            to.closed = true;
            to.socket->disconnectFromHost();
            QTimer::singleShot(kLingerMs, this, &TTCPRedirect::release);
        }
    }
    releaseWhenBothClosed();
}

void TTCPRedirect::failed(QAbstractSocket::SocketError error) {
    // A peer's orderly close also reports itself as an error; its disconnect handles it.
    if (error != QAbstractSocket::RemoteHostClosedError) {
        release();
    }
}

void TTCPRedirect::releaseWhenBothClosed() {
    if (client_.socket->state() == QAbstractSocket::UnconnectedState &&
        target_.socket->state() == QAbstractSocket::UnconnectedState) {
        release();
    }
}

void TTCPRedirect::release() {
    if (released_) {
        return;
    }
    released_ = true;
    client_.closed = true;
    target_.closed = true;
    for (QTcpSocket* socket : {client_.socket, target_.socket}) {
        disconnect(socket, nullptr, this, nullptr);
        socket->abort();
    }
    deleteLater();
}

}  // namespace zk
