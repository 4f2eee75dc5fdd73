#pragma once

#include <QByteArray>
#include <QByteArrayView>

struct gcry_cipher_handle;

namespace zk::install {

// The install script's record cipher: GOST 28147-89 on 8-byte blocks with a 32-byte key. A record
// is a count byte n followed by n enciphered blocks and holds exactly one script line; the last
// block is padded with zero bytes, which is why a line may not hold one itself.
class ScriptCipher {
public:
    static constexpr int kBlockSize = 8;
    static constexpr int kMaxBlocks = 255;
    static constexpr int kMaxLineLength = kBlockSize * kMaxBlocks;

    // Throws InstallError when the key is not 32 bytes or the cipher is not available.
    explicit ScriptCipher(const QByteArray& key);
    ~ScriptCipher();
    ScriptCipher(const ScriptCipher&) = delete;
    ScriptCipher& operator=(const ScriptCipher&) = delete;

    // The record for one line of UTF-8 text. Throws InstallError for a line that is too long or
    // holds a zero byte, because splitting or shortening it would silently change the SQL, and
    // for one that is not UTF-8, which the reader takes for a sign of a wrong key.
    QByteArray encodeRecord(QByteArrayView line) const;

    // The line held by a record's blocks, the count byte already taken off.
    QByteArray decodeBlocks(QByteArrayView blocks) const;

private:
    gcry_cipher_handle* handle_ = nullptr;
};

}  // namespace zk::install
