#pragma once

#include "db/DbError.h"

#include <functional>

namespace zk::test {

// The kind of database error the work raised; -1 when it raised none.
inline DbError::Kind failureOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const DbError& error) {
        return error.kind();
    }
    return DbError::Kind(-1);
}

}  // namespace zk::test
