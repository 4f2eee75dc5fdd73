/*
 * Parses the editable language source into entries and line-numbered errors. A line that fails any
 * check is reported and skipped while the following lines are still read, so one bad line never
 * hides the others.
 */
#include "lang/LanguageSource.h"

#include <QSet>

namespace zk {
namespace {

QString unescape(const QString& text, bool& ok) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\') {
            result += text[i];
            continue;
        }
        if (++i == text.size()) {
            ok = false;
            return result;
        }
        switch (text[i].unicode()) {
            case u'n':
                result += u'\n';
                break;
            case u't':
                result += u'\t';
                break;
            case u'\\':
                result += u'\\';
                break;
            default:
                ok = false;
                return result;
        }
    }
    return result;
}

}  // namespace

LanguageSourceResult parseLanguageSource(const QByteArray& utf8) {
    LanguageSourceResult result;
    QSet<QString> seen;
    const QStringList lines = QString::fromUtf8(utf8).split(u'\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        // Lines from a file with CRLF endings lose the carriage return before they are checked.
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
        if (line.trimmed().isEmpty() || line.startsWith(u'#')) {
            continue;
        }
        const QString where = QStringLiteral("line %1: ").arg(n + 1);
        const QStringList fields = line.split(u'\t');
        if (fields.size() != 3 || fields[0].isEmpty()) {
            result.errors << where + QStringLiteral("expected key, English and Russian text");
            continue;
        }
        // Both texts share ok, and unescape only ever clears it, so an escape error in either text
        // rejects the entry.
        bool ok = true;
        LanguageEntry entry{fields[0], unescape(fields[1], ok), unescape(fields[2], ok)};
        if (!ok) {
            result.errors << where + QStringLiteral("unknown escape (use \\n, \\t or \\\\)");
            continue;
        }
        // When a key repeats, the first entry is kept and each later one is reported.
        if (seen.contains(entry.key)) {
            result.errors << where + QStringLiteral("duplicate key ") + entry.key;
            continue;
        }
        seen.insert(entry.key);
        result.entries.append(entry);
    }
    return result;
}

}  // namespace zk
