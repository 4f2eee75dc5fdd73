/*
 * Receives UDP datagrams and keeps only those from the configured server address. When a club key
 * is set, each datagram's seal is checked and stripped. Accepted datagrams are decoded and emitted
 * as messages. Answers go back to the server's port, sealed when there is a key. The seal check's
 * start and counter are restored from linkStatePath at construction and written back periodically.
 * Answers sent before a datagram is accepted are queued and flushed in order once one is taken.
 */
#include "core/ServerLink.h"

#include "protocol/Wire.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkDatagram>
#include <QSettings>
#include <QUdpSocket>

namespace zk::cl {
namespace {

Q_LOGGING_CATEGORY(lcLink, "zkcl.link")

constexpr int kLoggedStrangers = 100;
constexpr int kLoggedRefusals = 100;
constexpr int kHeldBack = 16;
constexpr int kKeepEvery = 16;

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
    if (settings_.clubKey) {
        seals_.emplace(*settings_.clubKey);
        const QSettings kept(settings_.linkStatePath, QSettings::IniFormat);
        const SealStamp last{kept.value(QStringLiteral("start")).toULongLong(),
                             kept.value(QStringLiteral("counter")).toULongLong()};
        // A missing file reads as start 0, which means nothing was kept, so the check begins
        // fresh.
        if (last.start > 0) {
            seals_->resumeAfter(last);
        }
    }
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
    const QByteArray datagram = encodeWire(EncodeMessage(body), settings_.encoding);
    if (seals_ && !seals_->canAnswer()) {
        // Once 16 answers are queued, further ones are dropped silently.
        if (heldBack_.size() < kHeldBack) {
            heldBack_.append(datagram);
        }
        return;
    }
    write(datagram);
}

void ServerLink::write(const QByteArray& datagram) {
    if (!seals_) {
        socket_->writeDatagram(datagram, settings_.serverAddress, settings_.serverPort);
        return;
    }
    if (const std::optional<QByteArray> sealed = seals_->sealAnswer(datagram)) {
        socket_->writeDatagram(*sealed, settings_.serverAddress, settings_.serverPort);
    } else {
        qCInfo(lcLink) << "an answer dropped: too many since the server's last datagram";
    }
}

void ServerLink::readPending() {
    while (socket_->hasPendingDatagrams()) {
        const qint64 size = socket_->pendingDatagramSize();
        // qMax guards against a size of -1. An oversized datagram is still received, so that it
        // leaves the socket's queue.
        const QNetworkDatagram datagram = socket_->receiveDatagram(qMax<qint64>(size, 0));
        if (size > kMaxDatagram) {
            ++counts_.malformed;
            qCInfo(lcLink) << "a datagram of" << size << "bytes dropped: too long";
            continue;
        }
        take(datagram.data(), plainIPv4(datagram.senderAddress()),
             plainIPv4(datagram.destinationAddress()));
    }
}

void ServerLink::take(const QByteArray& datagram, const QHostAddress& sender,
                      const QHostAddress& own) {
    if (sender != settings_.serverAddress) {
        ++counts_.strangers;
        const QString who = sender.toString();
        // Every stranger is counted, but each address is logged only once, for at most 100
        // distinct addresses.
        if (strangersLogged_.size() < kLoggedStrangers && !strangersLogged_.contains(who)) {
            strangersLogged_.insert(who, true);
            qCInfo(lcLink).noquote()
                << "datagrams from" << who << "are dropped: only the club server is obeyed";
        }
        return;
    }
    const std::optional<QByteArray> text = unseal(datagram, own);
    if (!text) {
        return;
    }
    const DecodedMessage message = DecodeMessage(decodeWire(*text, settings_.encoding));
    if (message.version != wire::kVersion || message.name.isEmpty()) {
        ++counts_.malformed;
        qCInfo(lcLink) << "a datagram that is no message dropped:" << datagram.left(40);
        return;
    }
    ++counts_.taken;
    Q_EMIT received(message);
}

std::optional<QByteArray> ServerLink::unseal(const QByteArray& datagram, const QHostAddress& own) {
    if (!seals_) {
        return withoutSeal(datagram);
    }
    // Both values are read before take, because take changes them.
    const bool couldAnswer = seals_->canAnswer();
    const quint64 start = seals_->last().start;
    const ServerSealCheck::Result result = seals_->take(datagram, own);
    if (result.verdict != ServerSealCheck::Verdict::Taken) {
        // Every refusal is counted, but only the first 100 are logged.
        if (++counts_.unsealed <= kLoggedRefusals) {
            qCInfo(lcLink).noquote()
                << "a datagram dropped:" << ServerSealCheck::verdictText(result.verdict);
        }
        return std::nullopt;
    }
    // A new start writes the state at once without counting. Otherwise it is written on every 16th
    // taken datagram, and keepLinkState resets the count to 0.
    if (seals_->last().start != start || ++sinceKept_ >= kKeepEvery) {
        keepLinkState();
    }
    if (!couldAnswer) {
        // The queue is emptied first and then written out in arrival order.
        for (const QByteArray& held : std::exchange(heldBack_, {})) {
            write(held);
        }
    }
    return result.text;
}

void ServerLink::keepLinkState() {
    sinceKept_ = 0;
    QDir().mkpath(QFileInfo(settings_.linkStatePath).absolutePath());
    QSettings kept(settings_.linkStatePath, QSettings::IniFormat);
    kept.setValue(QStringLiteral("start"), seals_->last().start);
    kept.setValue(QStringLiteral("counter"), seals_->last().counter);
    // sync is needed so that a write failure shows up in status().
    kept.sync();
    if (kept.status() != QSettings::NoError) {
        qCWarning(lcLink).noquote()
            << "the signed link's state cannot be kept in" << settings_.linkStatePath;
    }
}

}  // namespace zk::cl
