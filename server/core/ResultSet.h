#pragma once

#include "zkdatetime.h"

#include <QHash>
#include <QString>
#include <QVector>
#include <optional>

namespace zk {

// The rows of one procedure call, read by column name. Values arrive as the database's text;
// a NULL reads as the empty text.
class ResultSet {
public:
    ResultSet() = default;
    ResultSet(QStringList columns, QVector<QVector<std::optional<QString>>> rows);

    int rowCount() const { return int(rows_.size()); }
    bool isEmpty() const { return rows_.isEmpty(); }

    QString text(int row, const QString& column) const;
    bool isNull(int row, const QString& column) const;
    qint64 integer(int row, const QString& column) const;
    double number(int row, const QString& column) const;
    TDateTime dateTime(int row, const QString& column) const;

private:
    const std::optional<QString>& cell(int row, const QString& column) const;

    QStringList columns_;
    QHash<QString, int> index_;
    QVector<QVector<std::optional<QString>>> rows_;
};

TDateTime parseDatabaseTimestamp(const QString& text);

}  // namespace zk
