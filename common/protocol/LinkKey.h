#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <optional>

namespace zk {

// A key of the club's signed link: 32 bytes for HMAC-SHA256. The club key itself lives in the
// database and in the settings of the club computers and the gateway; the server holds only the
// key of its own start, which the database derives from the club key.
class LinkKey {
public:
    static constexpr int kBytes = 32;
    static constexpr int kMacBytes = 32;

    LinkKey() = default;
    LinkKey(const LinkKey& other) = default;
    LinkKey& operator=(const LinkKey& other) = default;
    ~LinkKey();

    // The key from its base64 text (the form in the settings files and the database); nothing
    // unless it is exactly 32 bytes.
    static std::optional<LinkKey> fromBase64(QByteArrayView text);
    // The key of one start of the server: HMAC(club key, "zelkar link start <start>"), as the
    // database derives it.
    LinkKey forStart(quint64 start) const;
    QByteArray mac(QByteArrayView message) const;
    // Compares in constant time, so that a forger learns nothing from how long a refusal takes.
    bool verifies(QByteArrayView mac, QByteArrayView message) const;

private:
    std::array<unsigned char, kBytes> bytes_{};
};

}  // namespace zk
