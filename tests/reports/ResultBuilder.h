#pragma once

#include "db/DbConnection.h"

#include <libpq-fe.h>
#include <QByteArray>
#include <QVector>
#include <optional>

namespace zk::test {

// Rows made on the client, shaped as libpq hands them over in single-row mode, so the writer is
// tested on every column type without a database.
class OneRowResult {
public:
    using Cell = std::optional<QByteArray>;  // nothing: NULL

    OneRowResult(const QVector<DbColumn>& columns, const QVector<Cell>& cells)
        : result_(PQmakeEmptyPGresult(nullptr, PGRES_SINGLE_TUPLE)) {
        QVector<QByteArray> names;
        QVector<PGresAttDesc> attributes;
        for (const DbColumn& column : columns) {
            names.append(column.name.toUtf8());
        }
        for (qsizetype c = 0; c < columns.size(); ++c) {
            PGresAttDesc attribute{};
            attribute.name = names[c].data();
            attribute.typid = columns[c].typeOid;
            attribute.typlen = -1;
            attribute.atttypmod = -1;
            attributes.append(attribute);
        }
        PQsetResultAttrs(result_, int(attributes.size()), attributes.data());
        for (qsizetype c = 0; c < cells.size(); ++c) {
            if (cells[c]) {
                QByteArray value = *cells[c];
                PQsetvalue(result_, 0, int(c), value.data(), int(value.size()));
            } else {
                PQsetvalue(result_, 0, int(c), nullptr, -1);
            }
        }
    }
    ~OneRowResult() { PQclear(result_); }
    OneRowResult(const OneRowResult&) = delete;
    OneRowResult& operator=(const OneRowResult&) = delete;

    DbRowView view() const { return DbRowView(result_); }

private:
    PGresult* result_;
};

}  // namespace zk::test
