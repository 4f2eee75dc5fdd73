/*
 * Holds one call's rows as optional texts and reads them by column name, through a
 * name-to-position hash built once in the constructor. Every typed read goes through cell(), which
 * throws out_of_range for an unknown column or a row outside the table. A NULL reads as empty
 * text, so integer() gives 0 for it.
 */
#include "ResultSet.h"

#include <QLocale>
#include <QRegularExpression>
#include <stdexcept>

namespace zk {

ResultSet::ResultSet(QStringList columns, QVector<QVector<std::optional<QString>>> rows)
    : columns_(std::move(columns)), rows_(std::move(rows)) {
    for (int i = 0; i < columns_.size(); ++i) {
        // For a duplicated column name the later insert replaces the earlier one, so the last
        // column of that name is read.
        index_.insert(columns_[i], i);
    }
}

const std::optional<QString>& ResultSet::cell(int row, const QString& column) const {
    const auto it = index_.constFind(column);
    if (it == index_.constEnd() || row < 0 || row >= rows_.size()) {
        // A missing column is a mismatch between program and database, never data.
        throw std::out_of_range("no column " + column.toStdString() + " in row " +
                                std::to_string(row));
    }
    return rows_[row][*it];
}

QString ResultSet::text(int row, const QString& column) const {
    return cell(row, column).value_or(QString());
}

bool ResultSet::isNull(int row, const QString& column) const {
    return !cell(row, column).has_value();
}

qint64 ResultSet::integer(int row, const QString& column) const {
    // Text that is not a number, NULL included, converts to 0.
    return text(row, column).toLongLong();
}

double ResultSet::number(int row, const QString& column) const {
    // The C locale makes "12.5" parse the same under any system locale.
    return QLocale::c().toDouble(text(row, column));
}

TDateTime ResultSet::dateTime(int row, const QString& column) const {
    return parseDatabaseTimestamp(text(row, column));
}

TDateTime parseDatabaseTimestamp(const QString& text) {
    // ISO output of a timestamp: "2004-01-05 09:07:03" with up to six digits of fraction.
    static const QRegularExpression form(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})[ T](\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d{1,6}))?$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    // A NULL or malformed value throws invalid_argument instead of giving a default time.
    if (!m.hasMatch()) {
        throw std::invalid_argument("not a timestamp: " + text.toStdString());
    }
    // The fraction is cut, not rounded, to milliseconds: ".5" gives "500", ".123456" gives 123,
    // and no fraction gives 0.
    const int msec = m.captured(7).leftJustified(3, u'0').left(3).toInt();
    return TDateTime::encode(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                             m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(),
                             msec);
}

}  // namespace zk
