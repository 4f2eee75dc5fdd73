/*
 * Turns the club server's UDP datagrams into changes of the allowed set. Each datagram passes a
 * sender check, then the seal check when a club key is set, then parsing; every command found in
 * one wake-up is merged into a single map and handed to AllowedSet::apply at once. start() must
 * run first: it builds the set, binds the port and starts the timer whose ticks call
 * AllowedSet::check, so a set lost to an nftables restart is made again. Counts records each
 * outcome for callers and tests.
 */
#include "zkgate/GateAgent.h"

#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

namespace zk {
namespace {

// After this many seal refusals they are only counted, not logged, so a stream of bad datagrams
// cannot fill the log.
constexpr int kLoggedRefusals = 100;

}  // namespace

GateAgent::GateAgent(const GateSettings& settings, AllowedSet& set, QObject* parent)
    : QObject(parent),
      settings_(settings),
      set_(set),
      socket_(new QUdpSocket(this)),
      check_(new QTimer(this)) {
    // Whether seals_ holds a value decides everywhere else whether datagrams must be sealed:
    // unseal() and the start message both test it.
    if (settings_.clubKey) {
        seals_.emplace(*settings_.clubKey);
    }
    connect(socket_, &QUdpSocket::readyRead, this, &GateAgent::readPending);
    connect(check_, &QTimer::timeout, this, [this] {
        if (!set_.check()) {
            qWarning("zkgate: the allowed set cannot be made again: %s",
                     qPrintable(set_.lastError()));
        }
    });
}

bool GateAgent::start() {
    // The set is built before the port is bound; if nft refuses, no port is opened and the agent
    // does not run.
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
    // A setting of zero or less still gives one second, e.g. 0 becomes 1000 ms, so the timer never
    // runs with a zero interval.
    check_->start(std::max(1, settings_.checkSeconds) * 1000);
    qInfo(
        "zkgate: listening on port %u for the club server at %s (%s); a computer is let out "
        "for %d seconds after each word of the server",
        unsigned(settings_.port), qPrintable(settings_.serverAddress.toString()),
        seals_ ? "signed datagrams only" : "unsigned", set_.leaseSeconds());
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
                take(datagram.data(), datagram.senderAddress(), datagram.destinationAddress())) {
            // The last message for a computer is the one in force.
            wanted[command->address.toString()] = command->allow;
            ++taken;
        }
    }
    // taken counts commands, not map entries: two commands for one address give taken 2 and one
    // entry, and both are counted applied or failed together.
    if (set_.apply(wanted)) {
        counts_.applied += taken;
    } else {
        counts_.failed += taken;
        qWarning("zkgate: %s", qPrintable(set_.lastError()));
    }
    // Emitted once per datagram read, dropped ones included, and only after apply, so a waiter
    // sees the set already changed.
    for (int i = 0; i < datagrams; ++i) {
        Q_EMIT datagramHandled();
    }
}

std::optional<GateCommand> GateAgent::take(const QByteArray& datagram, const QHostAddress& sender,
                                           const QHostAddress& own) {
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
    // Parsing sees only the unsealed text, while the malformed log reports the size of the whole
    // datagram.
    const std::optional<QByteArray> text = unseal(datagram, own);
    if (!text) {
        return std::nullopt;
    }
    std::optional<GateCommand> command = parseGateCommand(*text);
    if (!command) {
        ++counts_.malformed;
        qWarning("zkgate: dropped a datagram of %lld bytes that is no internet message",
                 qint64(datagram.size()));
    }
    return command;
}

std::optional<QByteArray> GateAgent::unseal(const QByteArray& datagram, const QHostAddress& own) {
    if (!seals_) {
        return withoutSeal(datagram);
    }
    const ServerSealCheck::Result result = seals_->take(datagram, own);
    // Any verdict but Taken drops the datagram; verdictText names which refusal it was.
    if (result.verdict != ServerSealCheck::Verdict::Taken) {
        if (++counts_.unsealed <= kLoggedRefusals) {
            qWarning("zkgate: dropped a datagram of the server's address: %s",
                     qPrintable(ServerSealCheck::verdictText(result.verdict)));
        }
        return std::nullopt;
    }
    return result.text;
}

}  // namespace zk
