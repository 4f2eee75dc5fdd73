#include "GateAgent.h"

#include "GateCommand.h"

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
    while (socket_->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket_->receiveDatagram();
        handle(datagram.data(), datagram.senderAddress());
        Q_EMIT datagramHandled();
    }
}

void GateAgent::handle(const QByteArray& datagram, const QHostAddress& sender) {
    if (!sender.isEqual(settings_.serverAddress, QHostAddress::TolerantConversion)) {
        ++counts_.strangers;
        // One line per stranger: a flood from one address must not flood the log.
        if (strangersLogged_.size() < 1000 && !strangersLogged_.contains(sender.toString())) {
            strangersLogged_.insert(sender.toString());
            qWarning("zkgate: datagrams from %s are not the club server's and are dropped",
                     qPrintable(sender.toString()));
        }
        return;
    }
    const std::optional<GateCommand> command = parseGateCommand(datagram);
    if (!command) {
        ++counts_.malformed;
        qWarning("zkgate: dropped a datagram of %lld bytes that is no internet message",
                 qint64(datagram.size()));
        return;
    }
    const bool done = command->allow ? set_.allow(command->address) : set_.deny(command->address);
    if (done) {
        ++counts_.applied;
    } else {
        ++counts_.failed;
        qWarning("zkgate: %s", qPrintable(set_.lastError()));
    }
}

}  // namespace zk
