/*
 * Holds a 32-byte HMAC-SHA256 key through libsodium: fromBase64 reads it from text, forStart
 * derives another key by MACing a fixed prefix and the start number, and mac and verifies sign and
 * check messages. Key bytes and the HMAC state are wiped with sodium_memzero once they are done
 * with.
 */
#include "protocol/LinkKey.h"

#include <sodium.h>

namespace zk {

LinkKey::~LinkKey() {
    sodium_memzero(bytes_.data(), bytes_.size());
}

std::optional<LinkKey> LinkKey::fromBase64(QByteArrayView text) {
    const QByteArray trimmed = text.toByteArray().trimmed();
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(trimmed, QByteArray::AbortOnBase64DecodingErrors);
    // A base64 error or any length but kBytes gives nothing, so a key is never padded or cut.
    if (!decoded || decoded.decoded.size() != kBytes) {
        return std::nullopt;
    }
    LinkKey key;
    std::copy(decoded.decoded.begin(), decoded.decoded.end(), key.bytes_.begin());
    return key;
}

LinkKey LinkKey::forStart(quint64 start) const {
    const QByteArray derived =
        mac(QByteArrayLiteral("zelkar link start ").append(QByteArray::number(start)));
    LinkKey key;
    // The mac is kMacBytes long, equal to kBytes, so it fills the new key exactly.
    std::copy(derived.begin(), derived.end(), key.bytes_.begin());
    return key;
}

QByteArray LinkKey::mac(QByteArrayView message) const {
    QByteArray out(kMacBytes, Qt::Uninitialized);
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, bytes_.data(), bytes_.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(message.data()),
                                  quint64(message.size()));
    crypto_auth_hmacsha256_final(&state, reinterpret_cast<unsigned char*>(out.data()));
    sodium_memzero(&state, sizeof state);
    return out;
}

bool LinkKey::verifies(QByteArrayView mac, QByteArrayView message) const {
    // crypto_verify_32 reads exactly 32 bytes from each side, so a mac of any other length must be
    // refused first.
    if (mac.size() != kMacBytes) {
        return false;
    }
    const QByteArray expected = this->mac(message);
    return crypto_verify_32(reinterpret_cast<const unsigned char*>(expected.constData()),
                            reinterpret_cast<const unsigned char*>(mac.data())) == 0;
}

}  // namespace zk
