/*
 * Reads the agent's INI settings through QSettings and checks them key by key, stopping at the
 * first problem and writing its reason to *problem, which must therefore not be null. Absent keys
 * take defaults; some out-of-range numbers are clamped instead of refused. On success a GateConfig
 * holds both the agent's settings and the table, set, lease and nft path the firewall side needs.
 */
#include "zkgate/GateConfig.h"

#include <QFileInfo>
#include <QSettings>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace zk {

std::optional<GateConfig> GateConfig::read(const QString& path, QString* problem) {
    // Returns std::nullopt_t, which each return in read() turns into an empty result.
    const auto refuse = [&](const QString& why) {
        *problem = why;
        return std::nullopt;
    };
    const QFileInfo info(path);
    // QSettings reads a missing file as an empty one: the agent would then take the defaults and
    // wait for a server that is not the club's.
    if (!info.isFile() || !info.isReadable()) {
        return refuse(u"%1 is missing or cannot be read"_s.arg(path));
    }
    const QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError) {
        return refuse(u"%1 is no settings file"_s.arg(path));
    }

    GateConfig config;
    GateSettings& settings = config.settings;
    const QString server = file.value(u"ServerAddress"_s, u"127.0.0.1"_s).toString().trimmed();
    settings.serverAddress = QHostAddress(server);
    if (settings.serverAddress.isNull()) {
        return refuse(u"ServerAddress in %1 is no IP address: \"%2\""_s.arg(path, server));
    }
    bool number = false;
    // Text such as "abc" fails toInt and 70000 is above the range; both are refused.
    const int port = file.value(u"Port"_s, 3773).toInt(&number);
    if (!number || port < 1 || port > 65535) {
        return refuse(u"Port in %1 must lie between 1 and 65535"_s.arg(path));
    }
    settings.port = quint16(port);
    const QString listen = file.value(u"ListenAddress"_s).toString().trimmed();
    // Absent or blank keeps the default of listening on every address.
    if (!listen.isEmpty()) {
        settings.listenAddress = QHostAddress(listen);
        if (settings.listenAddress.isNull()) {
            return refuse(u"ListenAddress in %1 is no IP address: \"%2\""_s.arg(path, listen));
        }
    }
    // Clamped, not refused: a non-number reads as 0 and becomes 1, and 7200 becomes 3600.
    settings.checkSeconds = std::clamp(file.value(u"CheckSeconds"_s, 10).toInt(), 1, 3600);
    const QString key = file.value(u"Key"_s).toString().trimmed();
    if (!key.isEmpty()) {
        // The permission test only applies when a key is present; a file without a key may be
        // world-readable.
        if (info.permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther)) {
            return refuse(u"%1 holds the club key and must not be readable by others"_s.arg(path));
        }
        settings.clubKey = LinkKey::fromBase64(key.toLatin1());
        if (!settings.clubKey) {
            return refuse(u"Key in %1 must be the club key: 32 bytes in base64"_s.arg(path));
        }
    }
    // The server speaks every five seconds; a lease shorter than a few ticks would let a computer
    // out only by fits.
    config.leaseSeconds = std::clamp(
        file.value(u"LeaseSeconds"_s, AllowedSet::kDefaultLeaseSeconds).toInt(), 15, 3600);
    config.table = file.value(u"Table"_s, u"zelkar"_s).toString();
    config.set = file.value(u"Set"_s, u"club_allowed"_s).toString();
    config.nft = file.value(u"Nft"_s, u"/usr/sbin/nft"_s).toString();
    // Checked now so a wrong path is reported by --check and at start, not at the first nft call.
    if (!QFileInfo(config.nft).isExecutable()) {
        return refuse(u"Nft in %1 names no program: %2"_s.arg(path, config.nft));
    }
    return config;
}

}  // namespace zk
