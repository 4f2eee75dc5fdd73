/*
 * Small text helpers for the server: parsing typed sums and integers, masking free text, and
 * translated short day names.
 */
#include "base/zkcommon.h"

#include "lang/ZKlangutils.h"

#include <QLocale>
#include <cmath>
#include <stdexcept>

namespace zk {

QString VersionText() {
    return QStringLiteral("3.7.2103.0 Release Candidat");
}

std::optional<double> MoneyOf(const QString& text) {
    QString normal = text.trimmed();
    // Parses in the C locale after turning commas into points, so "12,5" gives 12.5, while
    // "1,234.5" becomes "1.234.5" and gives nothing.
    normal.replace(u',', u'.');
    bool ok = false;
    const double value = QLocale::c().toDouble(normal, &ok);
    // A non-finite result is refused even when the conversion reported success.
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

double ParseMoney(const QString& text) {
    return MoneyOf(text).value_or(0.0);
}

QString SanitizeText(const QString& text) {
    QString result;
    result.reserve(text.size());
    // toUcs4 makes a surrogate pair one character, which becomes a single "*". Every kept
    // character lies in the BMP, so the char16_t cast loses nothing.
    for (const char32_t c : text.toUcs4()) {
        const bool latin = (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
        // U+0410–U+044F covers А to я; Ё and ё lie outside that range and become "*".
        const bool kept = latin || (c >= U'0' && c <= U'9') || c == U' ' || c == U'-' ||
                          c == U'.' || c == U'_' || (c >= U'\u0410' && c <= U'\u044F');
        result += kept ? QChar(char16_t(c)) : QChar(u'*');
    }
    return result;
}

QString ShortDayName(int day) {
    static const char* const keys[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                       "Friday", "Saturday", "Sunday"};
    if (day < 1 || day > 7) {
        return QString();
    }
    // Three characters of the translated name, so a translation shorter than three is kept whole.
    return Translate(QLatin1String(keys[day - 1])).left(3);
}

quint32 lowBitsOfInteger(const QString& text, const char* what) {
    bool ok = false;
    // Text outside the 64-bit range fails and throws. A negative number keeps its two's-complement
    // low bits: -1 gives 0xFFFFFFFF.
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok) {
        throw std::invalid_argument(std::string(what) + ": '" + text.toStdString() +
                                    "' is not a number");
    }
    // For example 4294967297 gives 1.
    return quint32(quint64(value) & 0xFFFFFFFFu);
}

int integerOr(const QString& text, int fallback) {
    bool ok = false;
    // Text outside the int range also gives the fallback.
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

}  // namespace zk
