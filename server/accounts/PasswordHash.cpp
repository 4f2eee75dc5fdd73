#include "accounts/PasswordHash.h"

#include <sodium.h>

#include <stdexcept>

namespace zk {
namespace {

void ensureSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready) {
        throw std::runtime_error("libsodium cannot start");
    }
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
    return QString::fromLatin1(out);
}

bool passwordMatches(const QString& hash, const QString& clear) {
    if (!isPasswordHash(hash)) {
        return false;
    }
    ensureSodium();
    const QByteArray h = hash.toLatin1();
    const QByteArray bytes = clear.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), bytes.constData(), quint64(bytes.size())) == 0;
}

bool isPasswordHash(const QString& text) {
    return text.startsWith(QLatin1String("$argon2id$")) && text.size() < crypto_pwhash_STRBYTES;
}

}  // namespace zk
