#pragma once

#include "datetime/zkdatetime.h"
#include "db/DbRows.h"

namespace zk {

// The rows of one procedure call, read by column name, with the database's timestamps read as
// club time.
class ResultSet : public DbRows {
public:
    using DbRows::DbRows;
    ResultSet() = default;
    // Implicit, so that the rows a connection read pass as they are.
    ResultSet(DbRows rows) : DbRows(std::move(rows)) {}

    TDateTime dateTime(int row, const QString& column) const;
};

TDateTime parseDatabaseTimestamp(const QString& text);

}  // namespace zk
