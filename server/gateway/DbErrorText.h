#pragma once

#include "db/ConnectFailure.h"
#include "db/DbError.h"

#include <QString>

namespace zk {

// The language key of what the operator is told about a database failure of this kind.
const char* dbErrorKey(DbError::Kind kind);

// That explanation in the current language.
QString dbErrorExplanation(DbError::Kind kind);

// The explanation, then the server's own words on the next line.
QString dbErrorText(const DbError& error);

}  // namespace zk
