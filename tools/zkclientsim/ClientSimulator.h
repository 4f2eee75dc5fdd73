#pragma once

#include <QDateTime>

#include <QObject>
#include <QVector>
#include "protocol/ServerSealCheck.h"
#include "protocol/Wire.h"

#include <map>

class QUdpSocket;

namespace zk {

class ZkRegistry;

struct SimulatorSettings {
    int count = 10;
    int firstHost = 2;  // computer 1 is 127.0.0.2
    QString serverHost = QStringLiteral("127.0.0.1");
    quint16 serverPort = 3773;
    quint16 clientPort = 3774;
    bool utf8 = false;
};

// A loopback UDP port nothing uses at the moment.
quint16 freeUdpPort();
// Simulator settings on free ports, written into the server's per-user settings as well, so a
// server and its simulated computers find each other without touching the club's real ports.
// The gateway port is free too (nothing listens there unless the caller binds it).
SimulatorSettings pairWithFreePorts(ZkRegistry& registry, int count, quint16 gatewayPort = 0);

// Plays club computers over real UDP: each one bound to its own loopback address, answering the
// server as a club client would, and keeping every message it receives.
class ClientSimulator : public QObject {
    Q_OBJECT
public:
    struct Received {
        int computer;  // 1-based
        QDateTime at;
        QString message;
    };

    explicit ClientSimulator(SimulatorSettings settings, QObject* parent = nullptr);
    ~ClientSimulator() override;

    // Before start(): the computer holds the club key, as our client with a key does. It takes
    // only the server's sealed, fresh datagrams, seals what it sends, and announces itself once
    // it has the server's start.
    void giveKey(int computer, const LinkKey& clubKey);
    // Binds every computer and announces it with "restarting"; false when an address is taken.
    bool start(QString* error = nullptr);

    int count() const { return int(sockets_.size()); }
    QString address(int computer) const;
    void setSilent(int computer, bool silent);
    // What the computer answers when asked for its hardware ("CPU=...;HDD=...;"), from its next
    // answer on; restart() announces the computer again, as a club client does when it starts.
    void setHardware(int computer, const QString& list);
    QString hardware(int computer) const { return hardware_.value(computer - 1); }
    void restart(int computer) { send(computer, wire::kRestarting); }
    void send(int computer, const QString& body);  // "v01." is added

    // A customer at the computer's logon screen.
    void logOn(int computer, const QString& nameOrNumber, const QString& password,
               const QString& code = QString());
    void askTariffs(int computer) { send(computer, wire::kAuthQueryTariffs2); }
    void askCost(int computer, const QString& tariff, const QString& sum);
    void order(int computer, const QString& tariff, const QString& sum);
    void stop(int computer) { send(computer, wire::kAuthOrderStop3); }
    void leave(int computer) { send(computer, wire::kAuthGoState0); }
    const QVector<Received>& received() const { return received_; }
    QStringList receivedBy(int computer) const;
    void clearReceived() { received_.clear(); }

Q_SIGNALS:
    void messageReceived(int computer, const QString& message);

private:
    void readPending(int computer);
    void answer(int computer, const QString& message);

    SimulatorSettings settings_;
    QVector<QUdpSocket*> sockets_;
    QVector<bool> silent_;
    QVector<QString> hardware_;
    QVector<Received> received_;
    // The keyed computers' checks, and what each holds back until it knows the server's start.
    std::map<int, ServerSealCheck> seals_;
    std::map<int, QList<QByteArray>> heldBack_;
};

}  // namespace zk
