/*
 * Walks a folder recursively and writes one line per entry, sorted at the end so the walk's order
 * does not matter. Two trees can then be compared as two lists.
 */
#include "zkcl/FileTree.h"

#include <QDirIterator>
#include <QFile>

using namespace Qt::StringLiterals;

namespace zk::cl::test {

QStringList treeOf(const QString& root) {
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry = it.nextFileInfo();
        // The path is relative to root and keeps its leading slash: root "/tmp/a" and file
        // "/tmp/a/x" give "/x".
        const QString path = entry.filePath().mid(root.size());
        // Links are checked first, so a link to a folder is recorded as a link with its target.
        if (entry.isSymLink()) {
            entries << path + u" link "_s + entry.symLinkTarget();
        } else if (entry.isDir()) {
            entries << path + u" folder"_s;
        } else {
            QFile file(entry.filePath());
            entries << path + u" file "_s +
                           (file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll())
                                                           : u"(unreadable)"_s);
        }
    }
    entries.sort();
    return entries;
}

}  // namespace zk::cl::test
