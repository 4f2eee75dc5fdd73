#pragma once

#include "TIPInfoList.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpSocket>

#include <atomic>

namespace zk {

// One relayed connection: the club computer's socket and the one to the target, on the relay's
// thread. Bytes move only while the computer may use the internet and the relay is on; the
// first read after either changes cuts both sides. Each side reads no more than the other can
// take, so a slow reader holds back its sender instead of filling the server's memory.
class TTCPRedirect : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kBufferSize = 102400;

    // Takes over client, an accepted connection, and connects to the target at once. The
    // counter of open sockets goes up by two now and down by two when the redirect is gone.
    TTCPRedirect(QTcpSocket* client, TIPInfo& info, const std::atomic<bool>& active,
                 const QHostAddress& target, quint16 targetPort, std::atomic<int>& openSockets,
                 QObject* parent);
    ~TTCPRedirect() override;

private:
    struct Side {
        QTcpSocket* socket;
        bool closed = false;
    };

    bool mayRelay() const;
    void relay(Side& from, Side& to, std::atomic<quint32>& counter, bool untilEmpty);
    // New bytes from `from`, or room on `to`: relays, or cuts both sides once the computer
    // may no longer relay.
    void readable(Side& from, Side& to, std::atomic<quint32>& counter);
    void clientReadable();
    void targetReadable();
    // The peer of `from` finished: what it sent still goes through, then `to` is closed
    // once its last bytes are out.
    void sideClosed(Side& from, Side& to, std::atomic<quint32>& counter);
    void failed(QAbstractSocket::SocketError error);
    void releaseWhenBothClosed();
    // Cuts both sides at once and frees the pair.
    void release();

    Side client_;
    Side target_;
    TIPInfo& info_;
    const std::atomic<bool>& active_;
    std::atomic<int>& openSockets_;
    QByteArray buffer_;
    bool released_ = false;
};

}  // namespace zk
