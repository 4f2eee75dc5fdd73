#pragma once

#include <QString>

#include <optional>

namespace zk {

inline constexpr const char* kBaseVersion = "3.7";  // the database version this server works with
inline constexpr const char* kAppTitle = "Zelkar3 Server";

QString VersionText();

// A typed sum with either "." or "," as decimal separator; nothing when it is no finite number.
std::optional<double> MoneyOf(const QString& text);
// The same, 0 for anything that is no number.
double ParseMoney(const QString& text);

// Keeps blanks, "-", ".", digits, Latin letters, "_" and the Cyrillic letters А–я; every other
// character becomes "*". For free texts the operator types into names and notes.
QString SanitizeText(const QString& text);

// First three letters of the translated day name; 1 = Monday ... 7 = Sunday.
QString ShortDayName(int day);

// Decimal text to a 64-bit integer of which the low 32 bits are kept; throws on no number.
quint32 lowBitsOfInteger(const QString& text, const char* what);
// Decimal text to a 32-bit integer, `fallback` when it is no valid integer.
int integerOr(const QString& text, int fallback);

}  // namespace zk
