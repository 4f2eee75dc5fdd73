/*
 * Formats values as procedure text. Dates become "day mon year h:m:s", where only the year is
 * padded, to four digits. Money is written in general form with 15 significant digits, and the
 * exponent is rewritten. Booleans become 1 or 0.
 */
#include "base/ValueText.h"

#include <QLocale>
#include <QRegularExpression>

namespace zk {

QString MonthName(int month) {
    static const char* const names[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                        "jul", "aug", "sep", "oct", "nov", "dec"};
    if (month < 1 || month > 12) {
        return QStringLiteral("oops!");
    }
    // Indexed from 1: month 1 gives names[0], "jan".
    return QLatin1String(names[month - 1]);
}

QString FormatProcDateTime(TDateTime value) {
    // Whole seconds: the fraction is dropped, not rounded.
    const QDateTime dt = TDateTime{value.value}.toQDateTime();
    const QDate d = dt.date();
    const QTime t = dt.time();
    // No padding except the year: 9:07:03 on 5 January 2004 gives "5 jan 2004 9:7:3".
    return QStringLiteral("%1 %2 %3 %4:%5:%6")
        .arg(d.day())
        .arg(MonthName(d.month()))
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(t.hour())
        .arg(t.minute())
        .arg(t.second());
}

QString FormatProcMoney(double value) {
    // General format with 15 significant digits; the exponent is written as 1E20 / 1E-7.
    QString text = QLocale::c().toString(value, 'g', 15);
    // Rewrites Qt's exponent: "1e+20" becomes "1E20" and "1e-07" becomes "1E-7". The plus sign and
    // leading zeros are dropped, but a zero exponent keeps its last digit.
    static const QRegularExpression exponent(QStringLiteral("e([+-])0*(\\d+)"));
    const QRegularExpressionMatch m = exponent.match(text);
    if (m.hasMatch()) {
        const QString sign = m.captured(1) == u'-' ? QStringLiteral("-") : QString();
        text.replace(m.capturedStart(), m.capturedLength(), u'E' + sign + m.captured(2));
    }
    return text;
}

QString BoolText(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

}  // namespace zk
