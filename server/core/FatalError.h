#pragma once

#include <stdexcept>

namespace zk {

// The in-memory tables and the database disagree about an id: the operator has been told and
// the program is ending; the interrupted work unwinds with this.
class FatalError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace zk
