/*
 * Writes and reads the seal at the end of a datagram. sealDatagram appends the start, the counter
 * and the mac. splitSeal parses a trailing seal back into its parts without checking the mac, and
 * sealVerifies recomputes the mac for the expected direction and peer. Both sides build the mac's
 * input through macMessage, so signer and checker hash the same bytes.
 */
#include "protocol/LinkSeal.h"

namespace zk {
namespace {

constexpr char kSealMark[] = "|zksig=";
constexpr auto kMacEncoding = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
// 32 bytes are 256 bits; at 6 bits per character that is 42.7, so 43 characters without padding.
constexpr int kMacTextSize = 43;  // 32 bytes in unpadded base64
constexpr int kLongestNumber = 20;

QByteArray macMessage(LinkDirection direction, const QString& peer, QByteArrayView signedPart) {
    // The newline marks where the address ends and the signed part begins.
    return (direction == LinkDirection::ToPeer ? QByteArrayLiteral("zelkar link to ")
                                               : QByteArrayLiteral("zelkar link from ")) +
           peer.toLatin1() + '\n' + signedPart;
}

// A decimal number of at most 20 digits without leading zeros, above zero.
std::optional<quint64> positiveNumber(QByteArrayView text) {
    // Rejecting a leading zero also rejects "0" itself and gives each number a single spelling.
    if (text.isEmpty() || text.size() > kLongestNumber || text.front() == '0' ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    bool ok = false;
    const quint64 value = text.toULongLong(&ok);
    // Twenty digits can still exceed the quint64 range, which toULongLong reports through ok.
    return ok ? std::optional<quint64>(value) : std::nullopt;
}

}  // namespace

QByteArray sealDatagram(const QByteArray& datagram, const LinkKey& startKey, SealStamp stamp,
                        LinkDirection direction, const QString& peer) {
    // For datagram "v01.ping", start 7 and counter 3 the signed part is "v01.ping|zksig=7.3.", and
    // the 43 mac characters follow it.
    const QByteArray signedPart = datagram + kSealMark + QByteArray::number(stamp.start) + '.' +
                                  QByteArray::number(stamp.counter) + '.';
    return signedPart +
           startKey.mac(macMessage(direction, peer, signedPart)).toBase64(kMacEncoding);
}

std::optional<SealedDatagram> splitSeal(const QByteArray& datagram) {
    // The last mark is taken, so a mark inside the datagram's own text stays in the text.
    const qsizetype mark = datagram.lastIndexOf(kSealMark);
    if (mark < 0) {
        return std::nullopt;
    }
    const QByteArrayView seal =
        QByteArrayView(datagram).sliced(mark + qsizetype(sizeof kSealMark) - 1);
    const qsizetype firstDot = seal.indexOf('.');
    const qsizetype secondDot = firstDot < 0 ? -1 : seal.sliced(firstDot + 1).indexOf('.');
    if (secondDot < 0) {
        return std::nullopt;
    }
    // secondDot counts from after the first dot: in "7.3.<mac>" firstDot is 1 and secondDot is 1,
    // so the mac starts at 4.
    const qsizetype macFrom = firstDot + 1 + secondDot + 1;
    const std::optional<quint64> start = positiveNumber(seal.first(firstDot));
    const std::optional<quint64> counter = positiveNumber(seal.sliced(firstDot + 1, secondDot));
    const QByteArrayView macText = seal.sliced(macFrom);
    if (!start || !counter || macText.size() != kMacTextSize) {
        return std::nullopt;
    }
    const QByteArray::FromBase64Result mac = QByteArray::fromBase64Encoding(
        macText.toByteArray(), kMacEncoding | QByteArray::AbortOnBase64DecodingErrors);
    // One spelling only, so that no two texts carry the same seal.
    if (!mac || mac.decoded.size() != LinkKey::kMacBytes ||
        mac.decoded.toBase64(kMacEncoding) != macText) {
        return std::nullopt;
    }
    SealedDatagram sealed;
    sealed.text = datagram.left(mark);
    sealed.stamp = {*start, *counter};
    sealed.mac = mac.decoded;
    // Everything but the mac text: the same bytes sealDatagram signed.
    sealed.signedPart = datagram.left(datagram.size() - macText.size());
    return sealed;
}

bool sealVerifies(const SealedDatagram& sealed, const LinkKey& startKey, LinkDirection direction,
                  const QString& peer) {
    return startKey.verifies(sealed.mac, macMessage(direction, peer, sealed.signedPart));
}

QByteArray withoutSeal(const QByteArray& datagram) {
    const std::optional<SealedDatagram> sealed = splitSeal(datagram);
    return sealed ? sealed->text : datagram;
}

}  // namespace zk
