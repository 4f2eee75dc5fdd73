#pragma once

#include "protocol/ServerSealCheck.h"
#include "zkgate/AllowedSet.h"
#include "zkgate/GateCommand.h"

#include <QHostAddress>
#include <QObject>
#include <QSet>

#include <optional>

class QTimer;
class QUdpSocket;

namespace zk {

struct GateSettings {
    QHostAddress listenAddress = QHostAddress::Any;
    quint16 port = 3773;
    // Only the club server may open or close the internet.
    QHostAddress serverAddress = QHostAddress::LocalHost;
    int checkSeconds = 10;  // how often the set is looked for, so a restart of nftables heals
    // With the club key only the server's sealed, fresh datagrams count.
    std::optional<LinkKey> clubKey;
};

// Takes the club server's internet messages and keeps the allowed set in step with them.
class GateAgent : public QObject {
    Q_OBJECT
public:
    struct Counts {
        qint64 applied = 0;
        qint64 strangers = 0;
        qint64 malformed = 0;
        qint64 failed = 0;
        qint64 unsealed = 0;  // with the club key: unsigned, forged, replayed or of an old start
    };

    GateAgent(const GateSettings& settings, AllowedSet& set, QObject* parent = nullptr);

    // Binds the port and builds the set; false, with the reason logged, when either fails.
    bool start();
    const Counts& counts() const { return counts_; }

Q_SIGNALS:
    // After every datagram, taken or dropped; tests wait on it.
    void datagramHandled();

private:
    // Takes every datagram waiting and applies them together.
    void readPending();
    // The command of a datagram from the server, or nothing (counted and logged) for any other.
    // `own` is the address the datagram was sent to.
    std::optional<GateCommand> take(const QByteArray& datagram, const QHostAddress& sender,
                                    const QHostAddress& own);
    // The datagram without its seal, or nothing (counted and logged) when the club key refuses it.
    std::optional<QByteArray> unseal(const QByteArray& datagram, const QHostAddress& own);

    GateSettings settings_;
    AllowedSet& set_;
    QUdpSocket* socket_;
    QTimer* check_;
    Counts counts_;
    QSet<QString> strangersLogged_;
    std::optional<ServerSealCheck> seals_;
};

}  // namespace zk
