/*
 * Escapes UTF-8 text for XML attribute values and turns column names into attribute names.
 * appendXmlEscaped copies the text in runs: plainFrom marks the first byte not yet copied. Each
 * replacement flushes the run before it, appends its reference or nothing, and moves plainFrom
 * past the bytes it stands for.
 */
#include "reports/XmlText.h"

namespace zk {

void appendXmlEscaped(QByteArray& out, QByteArrayView utf8) {
    const char* const data = utf8.data();
    const qsizetype size = utf8.size();
    qsizetype plainFrom = 0;
    const auto replace = [&](qsizetype at, qsizetype length, const char* with) {
        out.append(data + plainFrom, at - plainFrom);
        out.append(with);
        plainFrom = at + length;
    };
    for (qsizetype i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        switch (byte) {
            case '&':
                replace(i, 1, "&amp;");
                break;
            case '<':
                replace(i, 1, "&lt;");
                break;
            case '>':
                replace(i, 1, "&gt;");
                break;
            case '"':
                replace(i, 1, "&quot;");
                break;
            case '\t':
                replace(i, 1, "&#9;");
                break;
            case '\n':
                replace(i, 1, "&#10;");
                break;
            case '\r':
                replace(i, 1, "&#13;");
                break;
            // Only these two noncharacters are dropped; any other sequence starting EF, and every
            // byte from 0x80 up, is copied unchanged.
            case 0xEF:
                // U+FFFE and U+FFFF are EF BF BE and EF BF BF.
                if (i + 2 < size && static_cast<unsigned char>(data[i + 1]) == 0xBF &&
                    (static_cast<unsigned char>(data[i + 2]) & 0xFE) == 0xBE) {
                    replace(i, 3, "");
                    // Steps over the two continuation bytes that the replacement already covered.
                    i += 2;
                }
                break;
            default:
                if (byte < 0x20) {
                    replace(i, 1, "");
                }
        }
    }
    out.append(data + plainFrom, size - plainFrom);
}

QByteArray xmlAttributeName(const QString& columnName) {
    QString name = columnName.toLower();
    for (QChar& c : name) {
        const bool fits = c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.';
        // Each surrogate half is replaced on its own, so a character outside the Basic
        // Multilingual Plane becomes "__".
        if (!fits || c.isSurrogate()) {
            c = u'_';
        }
    }
    // A name starting with a digit, "-" or "." gets "_" in front: "1st" gives "_1st".
    if (name.isEmpty() || !(name.front().isLetter() || name.front() == u'_')) {
        name.prepend(u'_');
    }
    return name.toUtf8();
}

}  // namespace zk
