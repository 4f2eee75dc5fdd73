/*
 * Sound lookup accepts only names from a fixed list built once from wire::kSounds, two per sound,
 * and then searches the given folders in order.
 */
#include "desktop/SoundFiles.h"

#include "protocol/Wire.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace zk::cl {

const QStringList& soundNames() {
    static const QStringList names = [] {
        QStringList all;
        for (const QLatin1String sound : wire::kSounds) {
            all << wire::soundFileName(sound, wire::SoundLanguage::Russian)
                << wire::soundFileName(sound, wire::SoundLanguage::English);
        }
        return all;
    }();
    return names;
}

QStringList soundDirs() {
    return {QCoreApplication::applicationDirPath() + u"/sounds"_s,
            QStringLiteral(ZKCL_INSTALLED_SOUNDS)};
}

QString soundPath(const QString& name, const QStringList& searchDirs) {
    // Checking the exact name first means a name holding slashes never reaches QDir.
    if (!soundNames().contains(name)) {
        return {};
    }
    for (const QString& dir : searchDirs) {
        const QString path = QDir(dir).filePath(name);
        // isFile() skips folders and missing entries, and the first folder that has the file wins.
        if (QFileInfo(path).isFile()) {
            return path;
        }
    }
    return {};
}

}  // namespace zk::cl
