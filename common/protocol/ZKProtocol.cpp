/*
 * Frames and parses the text of club protocol messages and converts it to and from bytes.
 * EncodeMessage puts the version prefix and a dot before a body. DecodeMessage splits a received
 * text into version, name and value, and GetParam cuts that value into fields. Dates travel as six
 * dash-joined numbers, and encodeWire and decodeWire turn text into UTF-8 or Windows-1251 bytes.
 */
#include "protocol/ZKProtocol.h"

#include "protocol/Wire.h"

namespace zk {
namespace {

// Caps on how much of a received text is kept: the part after the prefix, the value, and each
// field.
constexpr int kRestLimit = 1000;
constexpr int kValueLimit = 1000;
constexpr int kFieldLimit = 2000;

// Windows-1251 from 0x80 to 0xBF; 0xC0 to 0xFF are А to я in order. 0x98 has no character.
constexpr char16_t kCp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

bool isBlankOrControl(QChar c) {
    // Trims spaces, line ends and other control characters, such as a trailing zero byte, around a
    // received text.
    return c.isSpace() || c.category() == QChar::Other_Control;
}

}  // namespace

bool isGatewayMessage(const QString& body) {
    // The keyword with its "=" may stand anywhere in the body; gateway messages carry no version
    // prefix.
    return body.contains(wire::assign(wire::kInetBlock)) ||
           body.contains(wire::assign(wire::kInetUnblock));
}

QString EncodeMessage(const QString& body) {
    return wire::kVersion + u'.' + body;
}

DecodedMessage DecodeMessage(const QString& raw) {
    qsizetype from = 0;
    qsizetype to = raw.size();
    while (from < to && isBlankOrControl(raw[from])) {
        ++from;
    }
    while (to > from && isBlankOrControl(raw[to - 1])) {
        --to;
    }
    const QString text = raw.mid(from, to - from);
    DecodedMessage m;
    m.version = text.left(3);
    // The fourth character, the separator after the version, is skipped without being checked.
    const QString rest = text.mid(4, kRestLimit);
    const qsizetype eq = rest.indexOf(u'=');
    if (eq < 0) {
        m.name = rest;
    } else {
        m.name = rest.left(eq);
        m.hasValue = true;
        m.value = rest.mid(eq + 1, kValueLimit);
    }
    return m;
}

QString GetParam(const QString& value, int n, QChar separator) {
    QString rest = value;
    for (int i = 0; i < n; ++i) {
        const qsizetype at = rest.indexOf(separator);
        if (at < 0) {
            // Fewer separators than n gives kParamMissing: GetParam("a/b", 2, '/') finds none
            // after "b".
            return QLatin1String(kParamMissing);
        }
        rest = rest.mid(at + 1, kFieldLimit);
    }
    const qsizetype at = rest.indexOf(separator);
    // GetParam("a/b/c", 1, '/') cuts off "a/" and returns "b".
    return at < 0 ? rest.left(kFieldLimit) : rest.left(at);
}

QString FormatWireDate(TDateTime value) {
    const QDateTime dt = value.toQDateTime();
    const QDate d = dt.date();
    const QTime t = dt.time();
    // The numbers carry no leading zeros, and the milliseconds are dropped, not rounded.
    return QStringLiteral("%1-%2-%3-%4-%5-%6")
        .arg(d.year())
        .arg(d.month())
        .arg(d.day())
        .arg(t.hour())
        .arg(t.minute())
        .arg(t.second());
}

QDateTime ParseWireDate(const QString& text) {
    const QStringList parts = text.split(u'-');
    if (parts.size() != 6) {
        return {};
    }
    int n[6];
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        n[i] = parts[i].toInt(&ok);
        if (!ok) {
            return {};
        }
    }
    const QDate date(n[0], n[1], n[2]);
    const QTime time(n[3], n[4], n[5]);
    // QDate and QTime reject out-of-range parts such as month 13 or hour 24, giving an invalid
    // QDateTime.
    if (!date.isValid() || !time.isValid()) {
        return {};
    }
    return QDateTime(date, time);
}

QByteArray encodeWire(const QString& text, WireEncoding encoding) {
    if (encoding == WireEncoding::Utf8) {
        return text.toUtf8();
    }
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            bytes.append(char(u));
        } else if (u >= 0x0410 && u <= 0x044F) {
            // The 64 letters from U+0410 to U+044F map in order, U+0410 to 0xC0 and U+044F to
            // 0xFF.
            bytes.append(char(0xC0 + (u - 0x0410)));
        } else {
            const auto* hit = std::find(std::begin(kCp1251High), std::end(kCp1251High), u);
            // The table's U+FFFD placeholder is excluded so that no character is written as that
            // byte; anything unmapped becomes '?'.
            bytes.append(hit != std::end(kCp1251High) && u != 0xFFFD
                             ? char(0x80 + (hit - kCp1251High))
                             : '?');
        }
    }
    return bytes;
}

QString decodeWire(const QByteArray& bytes, WireEncoding encoding) {
    if (encoding == WireEncoding::Utf8) {
        return QString::fromUtf8(bytes);
    }
    QString text;
    text.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            text += QChar(char16_t(b));
        } else if (b >= 0xC0) {
            text += QChar(char16_t(0x0410 + (b - 0xC0)));
        } else {
            // Each byte from 0x80 to 0xBF indexes the table at the byte minus 0x80.
            text += QChar(kCp1251High[b - 0x80]);
        }
    }
    return text;
}

}  // namespace zk
