/*
 * Wraps a libgcrypt GOST 28147-89 ECB handle. It encodes one script line into a count byte plus
 * zero-padded blocks, and decodes blocks back into the line. The constructor checks the key size,
 * sets the library up once per process and owns the handle until the destructor closes it; both
 * methods use that one handle.
 */
#include "zkinstall/ScriptCipher.h"

#include "zkinstall/InstallError.h"
#include "zkinstall/ScriptKey.h"

#include <gcrypt.h>

namespace zk::install {
namespace {

QString gcryptMessage(gcry_error_t error) {
    return QString::fromUtf8(gcry_strerror(error));
}

void initializeGcrypt() {
    // Another part of the process may have set the library up already; it must happen only once.
    static const bool initialized = [] {
        // Skips setup when something else in the process has already finished initializing the
        // library.
        if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
            gcry_check_version(nullptr);
            // No secure memory pool is requested.
            gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
            gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        }
        return true;
    }();
    Q_UNUSED(initialized);
}

}  // namespace

ScriptCipher::ScriptCipher(const QByteArray& key) {
    if (key.size() != kScriptKeySize) {
        throw InstallError(QStringLiteral("The script key must be %1 bytes long, not %2.")
                               .arg(kScriptKeySize)
                               .arg(key.size()));
    }
    initializeGcrypt();
    gcry_error_t error = gcry_cipher_open(&handle_, GCRY_CIPHER_GOST28147, GCRY_CIPHER_MODE_ECB, 0);
    if (!error) {
        error = gcry_cipher_setkey(handle_, key.constData(), key.size());
    }
    if (error) {
        gcry_cipher_close(handle_);
        throw InstallError(
            QStringLiteral("The script cipher is not available: %1").arg(gcryptMessage(error)));
    }
}

ScriptCipher::~ScriptCipher() {
    gcry_cipher_close(handle_);
}

QByteArray ScriptCipher::encodeRecord(QByteArrayView line) const {
    if (line.size() > kMaxLineLength) {
        throw InstallError(
            QStringLiteral("the line is %1 bytes long; a script line holds at most %2")
                .arg(line.size())
                .arg(kMaxLineLength));
    }
    if (line.contains('\0')) {
        throw InstallError(QStringLiteral("the line holds a zero byte"));
    }
    if (!line.isValidUtf8()) {
        throw InstallError(QStringLiteral("the line is not UTF-8 text"));
    }
    // Rounds up to whole blocks. A 10-byte line takes (10 + 7) / 8 = 2 blocks, giving a 17-byte
    // record whose last 6 bytes stay zero. An empty line takes 0 blocks and gives a 1-byte record.
    const qsizetype blockCount = (line.size() + kBlockSize - 1) / kBlockSize;
    QByteArray record(1 + blockCount * kBlockSize, '\0');
    // The length check keeps blockCount at most 255, so it fits in the count byte.
    record[0] = static_cast<char>(blockCount);
    std::copy(line.begin(), line.end(), record.begin() + 1);
    // Enciphers in place after the count byte, which stays plain so the reader can find where the
    // record ends.
    const gcry_error_t error =
        gcry_cipher_encrypt(handle_, record.data() + 1, record.size() - 1, nullptr, 0);
    if (error) {
        throw InstallError(QStringLiteral("Enciphering failed: %1").arg(gcryptMessage(error)));
    }
    return record;
}

QByteArray ScriptCipher::decodeBlocks(QByteArrayView blocks) const {
    QByteArray line(blocks.size(), '\0');
    const gcry_error_t error =
        gcry_cipher_decrypt(handle_, line.data(), line.size(), blocks.data(), blocks.size());
    if (error) {
        throw InstallError(QStringLiteral("Deciphering failed: %1").arg(gcryptMessage(error)));
    }
    // Drops every zero byte, which removes the padding; encodeRecord refuses lines with zero
    // bytes, so no text is lost here.
    line.removeIf([](char c) { return c == '\0'; });
    return line;
}

}  // namespace zk::install
