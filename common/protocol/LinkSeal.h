#pragma once

#include "protocol/LinkKey.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace zk {

// The seal of a signed datagram: the datagram as it always was, then
// "|zksig=<start>.<counter>.<mac>". <start> names the server's start (its key), <counter> grows
// with every datagram of that start's sender, and <mac> is HMAC-SHA256 in unpadded base64url
// over the direction, the club computer's address, the datagram and the seal up to the mac. The
// address and the direction keep a datagram meant for one computer, or an answer of a computer,
// from being taken anywhere else. Only peers that hold the club key are ever sent a seal.
enum class LinkDirection { ToPeer, FromPeer };

struct SealStamp {
    quint64 start = 0;
    quint64 counter = 0;
};

struct SealedDatagram {
    QByteArray text;  // the datagram without its seal
    SealStamp stamp;
    QByteArray mac;
    QByteArray signedPart;  // everything the mac covers after the direction and the address
};

QByteArray sealDatagram(const QByteArray& datagram, const LinkKey& startKey, SealStamp stamp,
                        LinkDirection direction, const QString& peer);
// The parts of a datagram that ends in a well-formed seal; nothing for any other.
std::optional<SealedDatagram> splitSeal(const QByteArray& datagram);
bool sealVerifies(const SealedDatagram& sealed, const LinkKey& startKey, LinkDirection direction,
                  const QString& peer);
// The datagram without a seal: what a peer without the club key takes.
QByteArray withoutSeal(const QByteArray& datagram);

}  // namespace zk
