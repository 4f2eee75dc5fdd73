/*
 * Checks datagrams sealed by the server and seals the answers to it. take verifies a datagram and
 * moves the remembered start, counter and address forward only when it accepts it. sealAnswer then
 * signs under that start and address. resumeAfter restores the start and counter but leaves the
 * address empty, so answering waits for the next accepted datagram.
 */
#include "protocol/ServerSealCheck.h"

namespace zk {
namespace {

// An IPv4-mapped IPv6 address is written as plain IPv4.
QString plainAddress(const QHostAddress& address) {
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : address.toString();
}

}  // namespace

ServerSealCheck::Result ServerSealCheck::take(const QByteArray& datagram,
                                              const QHostAddress& ownAddress) {
    const QString own = plainAddress(ownAddress);
    const std::optional<SealedDatagram> sealed = splitSeal(datagram);
    if (!sealed) {
        return {Verdict::Unsealed, {}};
    }
    const SealStamp& stamp = sealed->stamp;
    // An earlier start is refused before any key is derived or any mac computed.
    if (stamp.start < start_) {
        return {Verdict::EarlierStart, {}};
    }
    const bool sameStart = stamp.start == start_;
    const LinkKey key = sameStart ? startKey_ : clubKey_.forStart(stamp.start);
    // The mac is checked before any state changes, so a forged datagram never moves the start or
    // the counter.
    if (!sealVerifies(*sealed, key, LinkDirection::ToPeer, own)) {
        return {Verdict::Forged, {}};
    }
    // Under a new start any counter above zero is taken.
    if (sameStart && stamp.counter <= counter_) {
        return {Verdict::Replayed, {}};
    }
    if (!sameStart) {
        start_ = stamp.start;
        startKey_ = key;
    }
    if (stamp.counter != counter_) {
        answers_ = 0;
    }
    counter_ = stamp.counter;
    own_ = own;
    return {Verdict::Taken, sealed->text};
}

void ServerSealCheck::resumeAfter(SealStamp last) {
    start_ = last.start;
    counter_ = last.counter;
    startKey_ = clubKey_.forStart(last.start);
    own_.clear();
}

std::optional<QByteArray> ServerSealCheck::sealAnswer(const QByteArray& datagram) {
    // At most 65535 answers per datagram keep each answer counter below the next datagram's first
    // one. The last test keeps counter_ * 65536 + answers_ within quint64.
    if (!canAnswer() || answers_ + 1 >= kAnswersPerDatagram ||
        counter_ > std::numeric_limits<quint64>::max() / kAnswersPerDatagram - 1) {
        return std::nullopt;
    }
    ++answers_;
    // With counter_ 5 the first answer carries 5 * 65536 + 1 = 327681.
    return sealDatagram(datagram, startKey_, {start_, counter_ * kAnswersPerDatagram + answers_},
                        LinkDirection::FromPeer, own_);
}

QString ServerSealCheck::verdictText(Verdict verdict) {
    switch (verdict) {
        case Verdict::Taken:
            return QStringLiteral("taken");
        case Verdict::Unsealed:
            return QStringLiteral("unsigned");
        case Verdict::Forged:
            return QStringLiteral("its signature is false");
        case Verdict::Replayed:
            return QStringLiteral("replayed or out of order");
        case Verdict::EarlierStart:
            return QStringLiteral("from an earlier start of the server");
    }
    return {};
}

}  // namespace zk
