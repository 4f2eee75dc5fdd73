#include "SoundFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace zk::cl {

const QStringList& soundNames() {
    static const QStringList names = {
        u"zkcl_5minsleft_ru.wav"_s,       u"zkcl_5minsleft_eng.wav"_s,
        u"zkcl_stopprepay_ru.wav"_s,      u"zkcl_stopprepay_eng.wav"_s,
        u"zkcl_maxpostpay_ru.wav"_s,      u"zkcl_maxpostpay_eng.wav"_s,
        u"zkcl_movetoothercomp_ru.wav"_s, u"zkcl_movetoothercomp_eng.wav"_s,
    };
    return names;
}

QStringList soundDirs() {
    return {QCoreApplication::applicationDirPath() + u"/sounds"_s,
            QStringLiteral(ZKCL_INSTALLED_SOUNDS)};
}

QString soundPath(const QString& name, const QStringList& searchDirs) {
    if (!soundNames().contains(name)) {
        return {};
    }
    for (const QString& dir : searchDirs) {
        const QString path = QDir(dir).filePath(name);
        if (QFileInfo(path).isFile()) {
            return path;
        }
    }
    return {};
}

}  // namespace zk::cl
