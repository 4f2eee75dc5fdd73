#include "zkgate/GateAgent.h"

#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

namespace zk {

GateAgent::GateAgent(const GateSettings& settings, AllowedSet& set, QObject* parent)
    : QObject(parent),
      settings_(settings),
      set_(set),
      socket_(new QUdpSocket(this)),
      check_(new QTimer(this)) {
    connect(socket_, &QUdpSocket::readyRead, this, &GateAgent::readPending);
    connect(check_, &QTimer::timeout, this, [this] {
        if (!set_.check()) {
            qWarning("zkgate: the allowed set cannot be made again: %s",
                     qPrintable(set_.lastError()));
        }
    });
}

bool GateAgent::start() {
    if (!set_.rebuild()) {
        qCritical("zkgate: cannot make the allowed set: %s", qPrintable(set_.lastError()));
        return false;
    }
    if (!socket_->bind(settings_.listenAddress, settings_.port)) {
        qCritical("zkgate: cannot listen on %s port %u: %s",
                  qPrintable(settings_.listenAddress.toString()), unsigned(settings_.port),
                  qPrintable(socket_->errorString()));
        return false;
    }
    check_->start(std::max(1, settings_.checkSeconds) * 1000);
    qInfo("zkgate: listening on port %u for the club server at %s", unsigned(settings_.port),
          qPrintable(settings_.serverAddress.toString()));
    return true;
}

void GateAgent::readPending() {
    std::map<QString, bool> wanted;
    int taken = 0;
    int datagrams = 0;
    while (socket_->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket_->receiveDatagram();
        ++datagrams;
        if (const std::optional<GateCommand> command =
                take(datagram.data(), datagram.senderAddress())) {
            // The last message for a computer is the one in force.
            wanted[command->address.toString()] = command->allow;
            ++taken;
        }
    }
    if (set_.apply(wanted)) {
        counts_.applied += taken;
    } else {
        counts_.failed += taken;
        qWarning("zkgate: %s", qPrintable(set_.lastError()));
    }
    for (int i = 0; i < datagrams; ++i) {
        Q_EMIT datagramHandled();
    }
}

std::optional<GateCommand> GateAgent::take(const QByteArray& datagram, const QHostAddress& sender) {
    if (!sender.isEqual(settings_.serverAddress, QHostAddress::TolerantConversion)) {
        ++counts_.strangers;
        // One line per stranger: a flood from one address must not flood the log.
        if (strangersLogged_.size() < 1000 && !strangersLogged_.contains(sender.toString())) {
            strangersLogged_.insert(sender.toString());
            qWarning("zkgate: datagrams from %s are not the club server's and are dropped",
                     qPrintable(sender.toString()));
        }
        return std::nullopt;
    }
    std::optional<GateCommand> command = parseGateCommand(datagram);
    if (!command) {
        ++counts_.malformed;
        qWarning("zkgate: dropped a datagram of %lld bytes that is no internet message",
                 qint64(datagram.size()));
    }
    return command;
}

}  // namespace zk
