#pragma once

#include "core/ClientSettings.h"
#include "protocol/ServerSealCheck.h"

#include <QHash>
#include <QObject>

#include <optional>

class QUdpSocket;

namespace zk::cl {

// The client's UDP socket: takes the server's datagrams and nobody else's, and sends answers to
// the server's port. With the club key it takes only sealed, fresh datagrams, seals its answers,
// and holds back what it would send before the server's first datagram (its "restarting"), since
// an answer is sealed under the server's current start.
class ServerLink : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxDatagram = 8192;

    struct Counts {
        qint64 taken = 0;
        qint64 strangers = 0;
        qint64 malformed = 0;
        qint64 unsealed = 0;  // with the club key: unsigned, forged, replayed or of an old start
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
    // `own` is the address the datagram was sent to.
    void take(const QByteArray& datagram, const QHostAddress& sender, const QHostAddress& own);
    // The datagram's text without its seal, or nothing when the club key refuses it.
    std::optional<QByteArray> unseal(const QByteArray& datagram, const QHostAddress& own);
    void write(const QByteArray& datagram);
    // Keeps where the signed link stands on disk, at a new start and every kKeepEvery datagrams,
    // so that after a restart only the last few of them could be replayed.
    void keepLinkState();

    ClientSettings settings_;
    QUdpSocket* socket_;
    Counts counts_;
    QHash<QString, bool> strangersLogged_;
    std::optional<ServerSealCheck> seals_;
    QList<QByteArray> heldBack_;
    int sinceKept_ = 0;
};

}  // namespace zk::cl
