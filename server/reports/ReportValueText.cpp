/*
 * Turns database values into report text. valueKindOfType picks how a column reads from its
 * PostgreSQL type oid. twoDecimals rounds plain numeric text digit by digit, with no double in
 * between. ReportDateTimeFormat writes the database's ISO time stamps in the locale's short date
 * and long time, without the zone.
 */
#include "reports/ReportValueText.h"

#include <QRegularExpression>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace zk {
namespace {

// Type oids of PostgreSQL's catalogue, which never change.
enum : unsigned int {
    kBool = 16,
    kName = 19,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kText = 25,
    kFloat4 = 700,
    kBpchar = 1042,
    kVarchar = 1043,
    kTimestamp = 1114,
    kNumeric = 1700,
    kUuid = 2950,
};

// True for empty text as well, so a number without a fraction passes.
bool allDigits(QByteArrayView text) {
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

}  // namespace

ValueKind valueKindOfType(unsigned int typeOid) {
    switch (typeOid) {
        case kInt2:
        case kInt4:
        case kInt8:
            return ValueKind::Integer;
        case kFloat4:
        case kNumeric:
            return ValueKind::Decimal;
        case kBool:
            return ValueKind::Boolean;
        case kName:
        case kText:
        case kBpchar:
        case kVarchar:
        case kUuid:
            return ValueKind::Text;
        case kTimestamp:
            return ValueKind::TimeStamp;
        // Any oid not listed, date or timestamptz for one, reads as Other, so such a column comes
        // out empty.
        default:
            return ValueKind::Other;
    }
}

QByteArray twoDecimals(QByteArrayView numericText) {
    const bool negative = numericText.startsWith('-');
    const QByteArrayView unsignedText = negative ? numericText.sliced(1) : numericText;
    const qsizetype point = unsignedText.indexOf('.');
    const QByteArrayView whole = point < 0 ? unsignedText : unsignedText.first(point);
    const QByteArrayView fraction = point < 0 ? QByteArrayView() : unsignedText.sliced(point + 1);
    // Plain digits take the exact path; a sign alone, ".5", or text with an exponent falls back to
    // strtod.
    if (whole.isEmpty() || !allDigits(whole) || !allDigits(fraction)) {
        // A single-precision value may come with an exponent; NaN and infinities are no sums.
        const double value =
            std::strtod(std::string(numericText.data(), numericText.size()).c_str(), nullptr);
        if (!std::isfinite(value)) {
            return {};
        }
        char text[64];
        std::snprintf(text, sizeof text, "%.2f", value);
        return QByteArray(text);
    }
    // The digits in hundredths, rounded by the third decimal.
    QByteArray digits = whole.toByteArray() + QByteArray(fraction.toByteArray() + "00").left(2);
    // The carry runs left over nines: "9.996" gives "999", then "000", then "1000", so the result
    // is "10.00".
    if (fraction.size() > 2 && fraction[2] >= '5') {
        qsizetype i = digits.size() - 1;
        while (i >= 0 && digits[i] == '9') {
            digits[i--] = '0';
        }
        if (i < 0) {
            digits.prepend('1');
        } else {
            ++digits[i];
        }
    }
    // Leading zeros go, but one always stays: "007.5" gives "7.50", and "0.5" gives "0.50".
    QByteArray integerPart = digits.left(digits.size() - 2);
    while (integerPart.size() > 1 && integerPart.startsWith('0')) {
        integerPart.remove(0, 1);
    }
    QByteArray result = integerPart + '.' + digits.right(2);
    // A value that rounds to zero drops its sign: "-0.004" gives "0.00".
    if (negative && digits.count('0') != digits.size()) {
        result.prepend('-');
    }
    return result;
}

ReportDateTimeFormat::ReportDateTimeFormat(const QLocale& locale)
    : locale_(locale),
      dateFormat_(locale.dateFormat(QLocale::ShortFormat)),
      timeFormat_(locale.timeFormat(QLocale::LongFormat)) {
    // Removes the zone field together with its blanks and parentheses, such as " t" or " (tttt)".
    static const QRegularExpression zone(QStringLiteral("\\s*\\(?t+\\)?"));
    timeFormat_.remove(zone);
}

QString ReportDateTimeFormat::dateText(QDate date) const {
    return locale_.toString(date, dateFormat_);
}

QString ReportDateTimeFormat::timeText(QTime time) const {
    return locale_.toString(time, timeFormat_);
}

QString ReportDateTimeFormat::timeStampText(QByteArrayView databaseText) const {
    // ISO as every connection sets it: "YYYY-MM-DD HH:MM:SS", maybe with a fraction. Years before
    // 1000, BC and infinities are no club times.
    if (databaseText.size() < 19 || databaseText.size() > 26 || databaseText.endsWith("BC")) {
        return {};
    }
    const auto number = [&](int from, int length) {
        const QByteArrayView digits = databaseText.sliced(from, length);
        // A month, day or time field that is not all digits gives -1, which QDate or QTime
        // rejects.
        return allDigits(digits) ? digits.toInt() : -1;
    };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2));
    if (!date.isValid() || !time.isValid()) {
        return {};
    }
    // The fraction is not read, so "00:00:00.25" also counts as midnight and shows the date alone.
    if (time == QTime(0, 0)) {
        return dateText(date);
    }
    return dateText(date) + u' ' + timeText(time);
}

}  // namespace zk
