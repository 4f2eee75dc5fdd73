#pragma once

#include <QString>

namespace zk {

// A money field's text with its caret.
struct TypedMoney {
    QString text;
    int caret = 0;

    friend bool operator==(const TypedMoney&, const TypedMoney&) = default;
};

// Keeps a money field readable as the operator types: "," becomes ".", every occurrence of the
// first stray character goes, a leading "." gets its "0", and a second "." is refused, in which
// case the last accepted text comes back. Returns what the field shows now.
TypedMoney cleanTypedMoney(const TypedMoney& typed, const TypedMoney& lastAccepted);

}  // namespace zk
