/*
 * Reads a named column of a row as text and turns the database's ISO timestamp into club time. It
 * throws std::invalid_argument when the text has any other form.
 */
#include "gateway/ResultSet.h"

#include <QRegularExpression>
#include <stdexcept>

namespace zk {

TDateTime ResultSet::dateTime(int row, const QString& column) const {
    return parseDatabaseTimestamp(text(row, column));
}

TDateTime parseDatabaseTimestamp(const QString& text) {
    // ISO output of a timestamp: "2004-01-05 09:07:03" with up to six digits of fraction.
    static const QRegularExpression form(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})[ T](\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d{1,6}))?$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch()) {
        throw std::invalid_argument("not a timestamp: " + text.toStdString());
    }
    // The fraction is padded or cut to three digits: ".5" gives 500 ms, ".123456" gives 123, and
    // no fraction gives 0.
    const int msec = m.captured(7).leftJustified(3, u'0').left(3).toInt();
    return TDateTime::encode(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                             m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(),
                             msec);
}

}  // namespace zk
