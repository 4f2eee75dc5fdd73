/*
 * Keeps string and integer settings in an INI file through QSettings. Each call opens a fresh
 * QSettings, so every read sees the file as it is on disk. Every accessor first checks that the
 * file exists, and only create makes it.
 */
#include "options/ZkRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace zk {
namespace {

// Value names are user names and may hold "/" or "\", which QSettings reads as groups.
QString valueKey(const QString& name) {
    // Percent-encoding turns "/" into %2F and "\" into %5C, so each name becomes one key in the
    // Zelkar3 group. Example: "a/b" becomes "Zelkar3/a%2Fb".
    return QStringLiteral("Zelkar3/") + QString::fromLatin1(name.toUtf8().toPercentEncoding());
}

}  // namespace

QString ZkRegistry::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Zelkar3/Zelkar3.conf");
}

bool ZkRegistry::exists() const {
    return QFileInfo::exists(path_);
}

void ZkRegistry::create() {
    if (exists()) {
        return;
    }
    // mkpath creates any missing parent folders; opening the file for writing then creates it
    // empty.
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QFile file(path_);
    if (file.open(QIODevice::WriteOnly)) {
        // The permissions are set only when the open succeeded, and they give access to the owner
        // alone. If the open fails, the file stays absent and writes remain no-ops.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

void ZkRegistry::RegWriteString(const QString& name, const QString& value) {
    if (!exists()) {
        return;
    }
    QSettings settings(path_, QSettings::IniFormat);
    // QSettings writes the change to the file when it is destroyed at the end of this scope.
    settings.setValue(valueKey(name), value);
}

QString ZkRegistry::RegReadString(const QString& name) const {
    if (!exists()) {
        return QString();
    }
    return QSettings(path_, QSettings::IniFormat).value(valueKey(name)).toString();
}

void ZkRegistry::RegWriteInteger(const QString& name, int value) {
    if (!exists()) {
        return;
    }
    QSettings settings(path_, QSettings::IniFormat);
    settings.setValue(valueKey(name), value);
}

int ZkRegistry::RegReadInteger(const QString& name) const {
    if (!exists()) {
        return -1;
    }
    bool ok = false;
    const int value = QSettings(path_, QSettings::IniFormat).value(valueKey(name)).toInt(&ok);
    // Returns -1 for a missing file, a missing value and a non-numeric value alike, so a stored -1
    // looks the same as any of these.
    return ok ? value : -1;
}

}  // namespace zk
