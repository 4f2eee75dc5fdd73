/*
 * Reads an os-release style file of KEY=value lines into a hash, strips shell quoting from each
 * value, and picks a display name from the hash with fallbacks.
 */
#include "system/OsRelease.h"

#include <QFile>
#include <QHash>

namespace zk::cl {
namespace {

// A shell-style value: surrounding quotes go, and a backslash keeps the character after it.
QString unquoted(QStringView text) {
    // Quotes are stripped only when the same quote stands at both ends: "\"Debian\"" gives Debian,
    // while "'x\"" is kept as it is.
    if (text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') &&
        text.back() == text.front()) {
        text = text.mid(1, text.size() - 2);
    }
    QString value;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A backslash keeps the character after it, so a\"b gives a"b; a backslash at the very end
        // is kept.
        if (text[i] == u'\\' && i + 1 < text.size()) {
            ++i;
        }
        value += text[i];
    }
    return value;
}

QHash<QString, QString> readAssignments(const QString& path) {
    QHash<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return values;
    }
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QString trimmed = line.trimmed();
        const qsizetype equals = trimmed.indexOf(u'=');
        // Comment lines, lines without "=", and lines that start with "=" are skipped; a later
        // duplicate key replaces an earlier one.
        if (trimmed.startsWith(u'#') || equals <= 0) {
            continue;
        }
        values.insert(trimmed.left(equals), unquoted(QStringView(trimmed).mid(equals + 1)));
    }
    return values;
}

}  // namespace

QString osDisplayName(const QString& path) {
    const QHash<QString, QString> values = readAssignments(path);
    const QString pretty = values.value(QStringLiteral("PRETTY_NAME")).trimmed();
    if (!pretty.isEmpty()) {
        return pretty;
    }
    // NAME=Foo and VERSION=2 give "Foo 2"; when only one of them is present, trimming removes the
    // spare space.
    const QString named = QString(values.value(QStringLiteral("NAME")) + u' ' +
                                  values.value(QStringLiteral("VERSION")))
                              .trimmed();
    return named.isEmpty() ? QStringLiteral("Linux") : named;
}

}  // namespace zk::cl
