#include "core/ClientSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace zk::cl {
namespace {

QString stateDir() {
    const QString xdg = qEnvironmentVariable("XDG_STATE_HOME");
    return (xdg.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/state") : xdg) +
           QStringLiteral("/zkcl");
}

bool readPort(const QSettings& ini, const QString& key, quint16* port, QString* error) {
    if (!ini.contains(key)) {
        return true;
    }
    bool ok = false;
    const int value = ini.value(key).toString().toInt(&ok);
    if (!ok || value < 1 || value > 65535) {
        *error = QStringLiteral("%1 must be a port from 1 to 65535").arg(key);
        return false;
    }
    *port = quint16(value);
    return true;
}

bool readAddress(const QSettings& ini, const QString& key, QHostAddress* address, QString* error) {
    const QString text = ini.value(key).toString().trimmed();
    if (text.isEmpty()) {
        return true;
    }
    QHostAddress parsed;
    if (!parsed.setAddress(text) || parsed.protocol() != QAbstractSocket::IPv4Protocol) {
        *error = QStringLiteral("%1 must be an IPv4 address, not \"%2\"").arg(key, text);
        return false;
    }
    *address = parsed;
    return true;
}

}  // namespace

QString ClientSettings::defaultConfigPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/zkcl/zkcl.conf");
}

ClientSettings ClientSettings::load(const QString& path, QString* error) {
    ClientSettings s;
    s.statePath = stateDir() + QStringLiteral("/state.ini");
    s.logPath = stateDir() + QStringLiteral("/zkcl.log");
    error->clear();
    if (!QFileInfo::exists(path)) {
        *error = QStringLiteral("no settings file %1").arg(path);
        return s;
    }
    const QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) {
        *error = QStringLiteral("%1 cannot be read").arg(path);
        return s;
    }
    if (!readAddress(ini, QStringLiteral("server/address"), &s.serverAddress, error) ||
        !readPort(ini, QStringLiteral("server/port"), &s.serverPort, error) ||
        !readAddress(ini, QStringLiteral("client/address"), &s.listenAddress, error) ||
        !readPort(ini, QStringLiteral("client/port"), &s.listenPort, error)) {
        return s;
    }
    if (s.serverAddress.isNull()) {
        *error = QStringLiteral("server/address is missing in %1").arg(path);
        return s;
    }
    const QString encoding = ini.value(QStringLiteral("client/encoding")).toString().toLower();
    if (encoding == QLatin1String("utf8") || encoding == QLatin1String("utf-8")) {
        s.encoding = WireEncoding::Utf8;
    } else if (!encoding.isEmpty() && encoding != QLatin1String("cp1251")) {
        *error = QStringLiteral("client/encoding must be cp1251 or utf8");
        return s;
    }
    const QString language = ini.value(QStringLiteral("client/language")).toString().toLower();
    if (language == QLatin1String("ru")) {
        s.language = language;
    }
    return s;
}

}  // namespace zk::cl
