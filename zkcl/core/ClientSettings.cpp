/*
 * Reads the client's INI settings file into a ClientSettings. The state-folder paths are filled in
 * first. Then the file must exist and be changeable only by root or the running user. Its keys are
 * parsed in a fixed order, and reading stops at the first bad value. Each helper leaves its field
 * at the default when the key is absent or empty, and returns false with a message when the value
 * is bad. Callers learn of success only from an empty error string: the returned settings carry
 * the state paths even when loading failed.
 */
#include "core/ClientSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <unistd.h>

namespace zk::cl {
namespace {

// The folder systemd made for the service (StateDirectory=), else the user's state folder, for
// a client started by hand.
QString stateDir() {
    // STATE_DIRECTORY may list several folders separated by colons, and only the first is used:
    // "/var/lib/zkcl:/var/lib/other" gives "/var/lib/zkcl".
    const QString service = qEnvironmentVariable("STATE_DIRECTORY").section(u':', 0, 0);
    if (!service.isEmpty()) {
        return service;
    }
    const QString xdg = qEnvironmentVariable("XDG_STATE_HOME");
    // With XDG_STATE_HOME unset and home "/home/u", this gives "/home/u/.local/state/zkcl".
    return (xdg.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/state") : xdg) +
           QStringLiteral("/zkcl");
}

// Why someone other than root or the client could change the file, or empty.
QString changeableByOthers(const QFileInfo& file) {
    // Owner id 0 (root) or the process's effective user id passes; any other owner is refused.
    if (file.ownerId() != 0 && file.ownerId() != geteuid()) {
        return QStringLiteral("%1 belongs to user %2, who may change it: it must be root's")
            .arg(file.filePath())
            .arg(file.ownerId());
    }
    // Only the group and other write bits are refused, so group read (mode 640) passes.
    if (file.permissions() & (QFile::WriteGroup | QFile::WriteOther)) {
        return QStringLiteral("%1 may be changed by other users: make it mode 640")
            .arg(file.filePath());
    }
    return QString();
}

bool readPort(const QSettings& ini, const QString& key, quint16* port, QString* error) {
    // An absent key keeps the struct's default port.
    if (!ini.contains(key)) {
        return true;
    }
    bool ok = false;
    const int value = ini.value(key).toString().toInt(&ok);
    // A value that is not a number is refused, and so is one out of range: "0" and "70000" fail,
    // "3773" is taken.
    if (!ok || value < 1 || value > 65535) {
        *error = QStringLiteral("%1 must be a port from 1 to 65535").arg(key);
        return false;
    }
    *port = quint16(value);
    return true;
}

bool readAddress(const QSettings& ini, const QString& key, QHostAddress* address, QString* error) {
    const QString text = ini.value(key).toString().trimmed();
    // An empty value keeps the default: AnyIPv4 for the listen address, and a null server address
    // that load refuses afterwards.
    if (text.isEmpty()) {
        return true;
    }
    QHostAddress parsed;
    // setAddress also accepts IPv6 text such as "::1", which the protocol check turns away.
    if (!parsed.setAddress(text) || parsed.protocol() != QAbstractSocket::IPv4Protocol) {
        *error = QStringLiteral("%1 must be an IPv4 address, not \"%2\"").arg(key, text);
        return false;
    }
    *address = parsed;
    return true;
}

bool readKey(const QSettings& ini, const QString& path, std::optional<LinkKey>* key,
             QString* error) {
    const QString text = ini.value(QStringLiteral("server/key")).toString().trimmed();
    // Without a key, clubKey stays empty and the link works unsealed.
    if (text.isEmpty()) {
        return true;
    }
    // The permission check is made only when a key is actually present in the file.
    if (QFileInfo(path).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther)) {
        *error = QStringLiteral(
                     "%1 holds the club key and must not be readable by others "
                     "(chmod 640)")
                     .arg(path);
        return false;
    }
    *key = LinkKey::fromBase64(text.toLatin1());
    // fromBase64 gives an empty optional for text that is not a valid key.
    if (!*key) {
        *error = QStringLiteral("server/key must be the club key: 32 bytes in base64");
        return false;
    }
    return true;
}

void readCustomer(const QSettings& ini, ClientSettings* s, QString* error) {
    s->customerUser = ini.value(QStringLiteral("customer/user")).toString().trimmed();
    // The value is lowercased, so "No" turns cleaning off and "TRUE" keeps the default true. A
    // value such as "maybe" is an error.
    const QString clean = ini.value(QStringLiteral("customer/clean")).toString().toLower();
    if (clean == QLatin1String("false") || clean == QLatin1String("no") ||
        clean == QLatin1String("0")) {
        s->cleanDesktop = false;
    } else if (!clean.isEmpty() && clean != QLatin1String("true") &&
               clean != QLatin1String("yes") && clean != QLatin1String("1")) {
        *error = QStringLiteral("customer/clean must be true or false");
        // Returning here leaves customer/template unread.
        return;
    }
    const QString homeTemplate = ini.value(QStringLiteral("customer/template")).toString();
    if (!homeTemplate.isEmpty()) {
        if (!QDir::isAbsolutePath(homeTemplate)) {
            *error = QStringLiteral("customer/template must be an absolute path");
            return;
        }
        // cleanPath normalises the path, so "/etc//x/../y" becomes "/etc/y".
        s->homeTemplate = QDir::cleanPath(homeTemplate);
    }
}

}  // namespace

QString ClientSettings::defaultConfigPath() {
    return QStringLiteral("/etc/zelkar/zkcl.conf");
}

ClientSettings ClientSettings::load(const QString& path, QString* error) {
    ClientSettings s;
    // The paths are set before any check, so even a failed load tells the caller where the log
    // goes.
    s.statePath = stateDir() + QStringLiteral("/state.ini");
    s.logPath = stateDir() + QStringLiteral("/zkcl.log");
    s.desktopStatePath = stateDir() + QStringLiteral("/desktop");
    s.linkStatePath = stateDir() + QStringLiteral("/link.ini");
    s.billPath = stateDir() + QStringLiteral("/bill");
    // A message the caller left in `error` is cleared, so it cannot be mistaken for a failure.
    error->clear();
    const QFileInfo file(path);
    if (!file.exists()) {
        *error = QStringLiteral("no settings file %1").arg(path);
        return s;
    }
    *error = changeableByOthers(file);
    if (!error->isEmpty()) {
        return s;
    }
    const QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) {
        *error = QStringLiteral("%1 cannot be read").arg(path);
        return s;
    }
    // Evaluation short-circuits: the first helper that fails stops the rest and leaves its message
    // in `error`.
    if (!readAddress(ini, QStringLiteral("server/address"), &s.serverAddress, error) ||
        !readPort(ini, QStringLiteral("server/port"), &s.serverPort, error) ||
        !readAddress(ini, QStringLiteral("client/address"), &s.listenAddress, error) ||
        !readPort(ini, QStringLiteral("client/port"), &s.listenPort, error) ||
        !readKey(ini, path, &s.clubKey, error)) {
        return s;
    }
    if (s.serverAddress.isNull()) {
        *error = QStringLiteral("server/address is missing in %1").arg(path);
        return s;
    }
    const QString encoding = ini.value(QStringLiteral("client/encoding")).toString().toLower();
    // "UTF-8" is also taken after lowercasing; an empty value or "cp1251" keeps Cp1251.
    if (encoding == QLatin1String("utf8") || encoding == QLatin1String("utf-8")) {
        s.encoding = WireEncoding::Utf8;
    } else if (!encoding.isEmpty() && encoding != QLatin1String("cp1251")) {
        *error = QStringLiteral("client/encoding must be cp1251 or utf8");
        return s;
    }
    const QString language = ini.value(QStringLiteral("client/language")).toString().toLower();
    // Only "ru" changes the language; any other value silently keeps "en".
    if (language == QLatin1String("ru")) {
        s.language = language;
    }
    // As the last step, readCustomer's message, if any, is left in `error`, and `s` is returned
    // either way.
    readCustomer(ini, &s, error);
    return s;
}

}  // namespace zk::cl
