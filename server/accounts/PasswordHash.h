#pragma once

#include <QString>

namespace zk {

// Customer passwords are kept only as salted Argon2id hashes; the clear text never leaves the
// moment it is typed.
QString hashPassword(const QString& clear);
bool passwordMatches(const QString& hash, const QString& clear);
bool isPasswordHash(const QString& text);

}  // namespace zk
