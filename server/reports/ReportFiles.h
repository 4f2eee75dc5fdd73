#pragma once

#include <QString>

namespace zk {

// Where the report lives: zkreport.xml, its style sheet zkreport.xsl and the page made of both,
// zkreport.html, in the user's cache folder ($XDG_CACHE_HOME/Zelkar3).
struct ReportFiles {
    static ReportFiles inCacheFolder();
    explicit ReportFiles(QString folder);

    QString folder;
    QString document;
    QString styleSheet;
    QString page;

    // Creates the folder when it is missing. Throws ReportError when it cannot.
    void makeFolder() const;
    // Removes all three and any piece of a page left behind; what is not there is fine.
    void remove() const;
    // The names of the files a page is drawn into piece by piece, beside the page.
    static QString partPattern();
};

// Writes the whole text or nothing: a full disk or an unwritable folder leaves the old file as it
// was. Throws ReportError.
void writeFileWhole(const QString& path, const QByteArray& content);

}  // namespace zk
