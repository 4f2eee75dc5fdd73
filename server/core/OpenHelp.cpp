/*
 * Builds the file URL of a help topic and opens it through the Messenger.
 */
#include "core/OpenHelp.h"

#include "core/Messenger.h"

#include <QDir>

namespace zk {

QUrl helpUrl(const QString& topic, Language language, const QString& baseDir) {
    // Every language other than English uses the rus folder.
    const QString folder =
        language == Language::English ? QStringLiteral("eng") : QStringLiteral("rus");
    return QUrl::fromLocalFile(
        QDir(baseDir).absoluteFilePath(QStringLiteral("help/") + folder + topic));
}

void OpenHelp(Messenger& messenger, const QString& topic) {
    messenger.openUrl(helpUrl(topic, languageTable().language(), QDir::currentPath()));
}

}  // namespace zk
