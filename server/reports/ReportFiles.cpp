/*
 * Names the report's three files in one folder and provides creating that folder, removing the
 * files, and writing a whole file all or nothing.
 */
#include "reports/ReportFiles.h"

#include "reports/ReportDocument.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace zk {

ReportFiles ReportFiles::inCacheFolder() {
    return ReportFiles(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                       QStringLiteral("/Zelkar3"));
}

ReportFiles::ReportFiles(QString folderPath)
    : folder(std::move(folderPath)),
      document(folder + QStringLiteral("/zkreport.xml")),
      styleSheet(folder + QStringLiteral("/zkreport.xsl")),
      page(folder + QStringLiteral("/zkreport.html")) {}

void ReportFiles::makeFolder() const {
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(folder)) {
        throw ReportError(QStringLiteral("the folder %1 cannot be created").arg(folder));
    }
}

void ReportFiles::remove() const {
    for (const QString& path : {document, styleSheet, page}) {
        // A failed removal is ignored, as is a file that is not there.
        QFile::remove(path);
    }
    // Pieces of a page that a crash left behind.
    const QDir dir(folder);
    for (const QString& piece : dir.entryList({partPattern()}, QDir::Files)) {
        QFile::remove(dir.filePath(piece));
    }
}

QString ReportFiles::partPattern() {
    return QStringLiteral("zkreport-*.part");
}

void writeFileWhole(const QString& path, const QByteArray& content) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so when any
    // step fails the target is left alone and the temporary file is discarded.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() ||
        !file.commit()) {
        throw ReportError(path + QStringLiteral(": ") + file.errorString());
    }
}

}  // namespace zk
