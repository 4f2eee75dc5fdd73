/*
 * Wraps libsodium's Argon2id password hashing. hashPassword makes a complete stored hash string at
 * the interactive cost. passwordKey instead rebuilds only the raw key for a given salt and cost,
 * after checking each value against libsodium's limits. It returns that key in unpadded base64 so
 * it can be compared with the hash part of a stored string. Both functions start libsodium through
 * ensureSodium first.
 */
#include "accounts/PasswordHash.h"

#include <sodium.h>

#include <stdexcept>

namespace zk {
namespace {

constexpr int kBase64 = sodium_base64_VARIANT_ORIGINAL_NO_PADDING;
// Far beyond any key a hash string holds; keeps a wrong answer from asking for a huge buffer.
constexpr int kMaxKeyBytes = 1024;

void ensureSodium() {
    // A function-local static, so sodium_init runs once, even with several threads, and its
    // failure is kept. Every later call then throws again.
    static const bool ready = sodium_init() >= 0;
    if (!ready) {
        throw std::runtime_error("libsodium cannot start");
    }
}

// Succeeds only when decoding works and yields exactly crypto_pwhash_SALTBYTES bytes. A salt that
// decodes shorter is refused, and a longer one does not fit the buffer.
bool saltFromBase64(const QString& text, unsigned char (&salt)[crypto_pwhash_SALTBYTES]) {
    const QByteArray b64 = text.toLatin1();
    size_t length = 0;
    return sodium_base642bin(salt, sizeof salt, b64.constData(), size_t(b64.size()), nullptr,
                             &length, nullptr, kBase64) == 0 &&
           length == sizeof salt;
}

}  // namespace

QString hashPassword(const QString& clear) {
    ensureSodium();
    const QByteArray bytes = clear.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), quint64(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw std::runtime_error("not enough memory to hash a password");
    }
    // crypto_pwhash_str ends `out` with a NUL, which is where the text stops.
    return QString::fromLatin1(out);
}

QString passwordKey(const PasswordSalt& s, const QString& clear) {
    ensureSodium();
    unsigned char salt[crypto_pwhash_SALTBYTES];
    // Multiplied in 64 bits, so 65536 KiB gives 67108864 bytes without overflow. A negative
    // memoryKiB turns into a huge value and fails the upper limit below.
    const quint64 memory = quint64(s.memoryKiB) * 1024;
    // Every salt and cost value is checked before any hashing. One outside libsodium's ranges, or
    // a key longer than kMaxKeyBytes, gives an empty key.
    if (!saltFromBase64(s.salt, salt) || s.keyBytes < int(crypto_pwhash_BYTES_MIN) ||
        s.keyBytes > kMaxKeyBytes || s.passes < int(crypto_pwhash_OPSLIMIT_MIN) ||
        quint64(s.passes) > crypto_pwhash_OPSLIMIT_MAX || memory < crypto_pwhash_MEMLIMIT_MIN ||
        memory > crypto_pwhash_MEMLIMIT_MAX) {
        return {};
    }
    const QByteArray bytes = clear.toUtf8();
    QByteArray key(s.keyBytes, Qt::Uninitialized);
    if (crypto_pwhash(reinterpret_cast<unsigned char*>(key.data()), quint64(key.size()),
                      bytes.constData(), quint64(bytes.size()), salt, quint64(s.passes),
                      size_t(memory), crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return {};  // out of memory: no key, so the logon is refused
    }
    // sodium_base64_ENCODED_LEN counts the terminating NUL, so fromLatin1 on constData() stops
    // just before it.
    QByteArray b64(int(sodium_base64_ENCODED_LEN(size_t(key.size()), kBase64)), Qt::Uninitialized);
    sodium_bin2base64(b64.data(), size_t(b64.size()),
                      reinterpret_cast<const unsigned char*>(key.constData()), size_t(key.size()),
                      kBase64);
    // Only the raw key is wiped; the base64 text returned still holds it.
    sodium_memzero(key.data(), size_t(key.size()));
    return QString::fromLatin1(b64.constData());
}

}  // namespace zk
