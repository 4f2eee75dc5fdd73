/*
 * Holds one start's signing state: begin sets the start number and key and resets both counters,
 * seal stamps outgoing datagrams, and openAnswer takes each computer's answers only in rising
 * counter order.
 */
#include "link/LinkSigning.h"

namespace zk {

void LinkSigning::begin(quint64 start, const LinkKey& startKey) {
    start_ = start;
    key_ = startKey;
    counter_ = 0;
    lastAnswer_.clear();
}

void LinkSigning::end() {
    begin(0, LinkKey());
}

QByteArray LinkSigning::seal(const QByteArray& datagram, const QString& peer) {
    // The counter is raised before use, so the first datagram of a start carries 1.
    return sealDatagram(datagram, key_, {start_, ++counter_}, LinkDirection::ToPeer, peer);
}

std::optional<QByteArray> LinkSigning::openAnswer(int computerId, const QByteArray& datagram,
                                                  const QString& peer) {
    const std::optional<SealedDatagram> sealed = splitSeal(datagram);
    if (!sealed || sealed->stamp.start != start_ ||
        !sealVerifies(*sealed, key_, LinkDirection::FromPeer, peer)) {
        return std::nullopt;
    }
    quint64& last = lastAnswer_[computerId];
    if (sealed->stamp.counter <= last) {
        return std::nullopt;
    }
    last = sealed->stamp.counter;
    return sealed->text;
}

}  // namespace zk
