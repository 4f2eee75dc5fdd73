/*
 * Plays club computers over loopback UDP, with one socket per computer bound to its own 127.x.y.z
 * address on the shared client port. Outgoing messages go through send, which encodes them, seals
 * them for keyed computers and holds back what cannot be sealed yet. readPending unseals what
 * keyed computers receive, flushes any held-back messages once a server datagram is taken, records
 * and emits every message, and, unless the computer is silent, lets answer reply. sockets_ and
 * silent_ are filled only by start(), and the per-computer vectors are indexed by number minus 1.
 */
#include "zkclientsim/ClientSimulator.h"

#include "options/ZkRegistry.h"
#include "protocol/Wire.h"
#include "protocol/ZKProtocol.h"

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QVariant>

namespace zk {

// Binding to port 0 lets the system pick an unused port; the probe closes on return, which
// releases the port for the caller.
quint16 freeUdpPort() {
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

SimulatorSettings pairWithFreePorts(ZkRegistry& registry, int count, quint16 gatewayPort) {
    SimulatorSettings settings;
    settings.count = count;
    settings.serverPort = freeUdpPort();
    settings.clientPort = freeUdpPort();
    // The registry is created before the three ports are written; a gateway port of 0 means a free
    // one is picked.
    registry.create();
    registry.RegWriteInteger(QStringLiteral("UdpServerPort"), settings.serverPort);
    registry.RegWriteInteger(QStringLiteral("UdpClientPort"), settings.clientPort);
    registry.RegWriteInteger(QStringLiteral("UdpGatewayPort"),
                             gatewayPort ? gatewayPort : freeUdpPort());
    return settings;
}

ClientSimulator::ClientSimulator(SimulatorSettings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)) {
    // Computer 3 reports HDD=SIM-DISK-3 and NET=Loopback 3 until setHardware replaces it.
    for (int computer = 1; computer <= settings_.count; ++computer) {
        hardware_.append(QStringLiteral("CPU=Simulated CPU 2.4 GHz;RAM=8192 MB;HDD=SIM-DISK-%1;"
                                        "NET=Loopback %1;")
                             .arg(computer));
    }
}

ClientSimulator::~ClientSimulator() {
    qDeleteAll(sockets_);
}

QString ClientSimulator::address(int computer) const {
    // Hosts past 255 carry into the third byte: with firstHost 2, computer 299 is host 300, which
    // gives 127.0.1.44.
    const int host = settings_.firstHost + computer - 1;
    return QStringLiteral("127.0.%1.%2").arg(host / 256).arg(host % 256);
}

bool ClientSimulator::start(QString* error) {
    for (int computer = 1; computer <= settings_.count; ++computer) {
        auto* socket = new QUdpSocket;
        // On a bind failure the sockets already bound stay in sockets_ and are deleted by the
        // destructor; only the failing one is deleted here.
        if (!socket->bind(QHostAddress(address(computer)), settings_.clientPort)) {
            if (error) {
                *error = address(computer) + QStringLiteral(": ") + socket->errorString();
            }
            delete socket;
            return false;
        }
        // Asks for a 1 MiB receive buffer, so more datagrams can wait between reads.
        socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, QVariant(1 << 20));
        connect(socket, &QUdpSocket::readyRead, this, [this, computer] { readPending(computer); });
        sockets_.append(socket);
        silent_.append(false);
    }
    // Announcements go out only once every computer is bound, so none is sent when start fails.
    for (int computer = 1; computer <= count(); ++computer) {
        send(computer, wire::kRestarting);
    }
    return true;
}

void ClientSimulator::giveKey(int computer, const LinkKey& clubKey) {
    seals_.insert_or_assign(computer, ServerSealCheck(clubKey));
}

void ClientSimulator::setSilent(int computer, bool silent) {
    // silent_ is filled by start(), so this needs a started simulator and a number from 1 to
    // count().
    silent_[computer - 1] = silent;
}

void ClientSimulator::setHardware(int computer, const QString& list) {
    hardware_[computer - 1] = list;
}

void ClientSimulator::send(int computer, const QString& body) {
    QByteArray bytes =
        encodeWire(EncodeMessage(body), settings_.utf8 ? WireEncoding::Utf8 : WireEncoding::Cp1251);
    // When the check cannot seal yet, the encoded bytes are queued in heldBack_ for readPending to
    // send later.
    if (const auto seals = seals_.find(computer); seals != seals_.end()) {
        const std::optional<QByteArray> sealed = seals->second.sealAnswer(bytes);
        if (!sealed) {
            heldBack_[computer].append(bytes);
            return;
        }
        bytes = *sealed;
    }
    sockets_[computer - 1]->writeDatagram(bytes, QHostAddress(settings_.serverHost),
                                          settings_.serverPort);
}

void ClientSimulator::logOn(int computer, const QString& nameOrNumber, const QString& password,
                            const QString& code) {
    send(computer,
         wire::assign(wire::kAuthQueryState2) + nameOrNumber + u'/' + password + u'/' + code);
}

void ClientSimulator::askCost(int computer, const QString& tariff, const QString& sum) {
    send(computer, wire::assign(wire::kAuthQueryCostTime2) + tariff + u'/' + sum);
}

void ClientSimulator::order(int computer, const QString& tariff, const QString& sum) {
    send(computer, wire::assign(wire::kAuthOrderGo2) + tariff + u'/' + sum);
}

QStringList ClientSimulator::receivedBy(int computer) const {
    QStringList messages;
    for (const Received& r : received_) {
        if (r.computer == computer) {
            messages << r.message;
        }
    }
    return messages;
}

void ClientSimulator::readPending(int computer) {
    QUdpSocket* socket = sockets_[computer - 1];
    while (socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket->receiveDatagram(8192);
        QByteArray bytes = datagram.data();
        if (const auto seals = seals_.find(computer); seals != seals_.end()) {
            // Read before take(): it tells whether this datagram is the one that lets held-back
            // messages go out.
            const bool couldAnswer = seals->second.canAnswer();
            const ServerSealCheck::Result taken =
                seals->second.take(bytes, datagram.destinationAddress());
            // Datagrams the check does not take are dropped without being recorded or answered.
            if (taken.verdict != ServerSealCheck::Verdict::Taken) {
                continue;
            }
            bytes = taken.text;
            if (!couldAnswer) {
                // std::exchange empties the queue as it is flushed; the held bytes are already
                // encoded, so they are only sealed and written.
                for (const QByteArray& held : std::exchange(heldBack_[computer], {})) {
                    socket->writeDatagram(*seals->second.sealAnswer(held),
                                          QHostAddress(settings_.serverHost), settings_.serverPort);
                }
            }
        }
        const QString message =
            decodeWire(bytes, settings_.utf8 ? WireEncoding::Utf8 : WireEncoding::Cp1251);
        // A silent computer still records and emits each message; silence only suppresses the
        // answer.
        received_.append({computer, QDateTime::currentDateTime(), message});
        Q_EMIT messageReceived(computer, message);
        if (!silent_[computer - 1]) {
            answer(computer, message);
        }
    }
}

// Replies only to ping, extended information, hardware and task list requests. Free space grows
// with the number: computer 2 reports 42 GB on C: and 402 GB on D:.
void ClientSimulator::answer(int computer, const QString& message) {
    const DecodedMessage m = DecodeMessage(message);
    if (m.name == wire::kPing) {
        send(computer, wire::kPingAnswer);
    } else if (m.name == wire::kGetExtendedInfo) {
        send(computer,
             wire::assign(wire::kRetGetExtendedInfo) +
                 QStringLiteral("Linux 6.1 (simulated)/3.7.2103.0/C: %1 GB free/D: %2 GB free")
                     .arg(40 + computer)
                     .arg(400 + computer));
    } else if (m.name == wire::kGetHardware) {
        send(computer, wire::assign(wire::kRetGetHardware) + hardware(computer));
    } else if (m.name == wire::kGetTasksList) {
        send(computer,
             QStringLiteral(
                 "RetTasksList=C:\\Windows\\explorer.exe/C:\\Program Files\\Browser\\browser.exe/"
                 "C:\\Games\\hl.exe"));
    }
}

}  // namespace zk
