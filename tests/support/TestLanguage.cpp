/*
 * Loads the staged ZKServer.lng from ZK_STAGE_DIR into the language table, and points the table's
 * rewrites at a scratch folder that lasts for the whole process.
 */
#include "support/TestLanguage.h"

#include "lang/ZKlangutils.h"

#include <QFile>
#include <QTemporaryDir>

namespace zk::test {

bool loadTestLanguage() {
    static QTemporaryDir scratch;
    QFile file(qEnvironmentVariable("ZK_STAGE_DIR") + QStringLiteral("/ZKServer.lng"));
    languageTable().setSaveFileName(scratch.filePath(QStringLiteral("ZKServer.lng")));
    return file.open(QIODevice::ReadOnly) && languageTable().load(file);
}

}  // namespace zk::test
