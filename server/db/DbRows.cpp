/*
 * Holds one result's rows and reads cells by column name through a name-to-position hash built
 * once in the constructor. Every accessor goes through cell, which throws out_of_range for an
 * unknown column or a row outside the result.
 */
#include "db/DbRows.h"

#include <QLocale>
#include <stdexcept>

namespace zk {

DbRows::DbRows(QStringList columns, QVector<QVector<std::optional<QString>>> rows)
    : columns_(std::move(columns)), rows_(std::move(rows)) {
    for (int i = 0; i < columns_.size(); ++i) {
        // For duplicate names the later position overwrites the earlier, so the name reads its
        // last column.
        index_.insert(columns_[i], i);
    }
}

const std::optional<QString>& DbRows::cell(int row, const QString& column) const {
    const auto it = index_.constFind(column);
    if (it == index_.constEnd() || row < 0 || row >= rows_.size()) {
        throw std::out_of_range("no column " + column.toStdString() + " in row " +
                                std::to_string(row));
    }
    return rows_[row][*it];
}

QString DbRows::text(int row, const QString& column) const {
    return cell(row, column).value_or(QString());
}

bool DbRows::isNull(int row, const QString& column) const {
    return !cell(row, column).has_value();
}

qint64 DbRows::integer(int row, const QString& column) const {
    // NULL, empty and unparsable text all give 0; use isNull to tell them apart.
    return text(row, column).toLongLong();
}

double DbRows::number(int row, const QString& column) const {
    // The C locale reads the database's "." decimal point whatever the process locale: "12.5"
    // gives 12.5.
    return QLocale::c().toDouble(text(row, column));
}

}  // namespace zk
