#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace zk {

// The rows of one statement, read by column name. Values arrive as the database's text; a NULL
// reads as the empty text.
class DbRows {
public:
    DbRows() = default;
    DbRows(QStringList columns, QVector<QVector<std::optional<QString>>> rows);

    int rowCount() const { return int(rows_.size()); }
    bool isEmpty() const { return rows_.isEmpty(); }
    const QStringList& columns() const { return columns_; }

    // Each throws std::out_of_range for a column or row that is not there: that is a mismatch
    // between program and database, never data.
    QString text(int row, const QString& column) const;
    bool isNull(int row, const QString& column) const;
    qint64 integer(int row, const QString& column) const;
    double number(int row, const QString& column) const;

private:
    const std::optional<QString>& cell(int row, const QString& column) const;

    QStringList columns_;
    QHash<QString, int> index_;
    QVector<QVector<std::optional<QString>>> rows_;
};

}  // namespace zk
