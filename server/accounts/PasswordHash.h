#pragma once

#include <QString>

namespace zk {

// Customer passwords are kept only as salted Argon2id hashes; the clear text never leaves the
// moment it is typed.
QString hashPassword(const QString& clear);

// The cost and salt of a stored hash: all it takes to make its key again from a password.
struct PasswordSalt {
    QString salt;  // unpadded base64, as the stored strings hold it
    int memoryKiB = 0;
    int passes = 0;
    int keyBytes = 0;
};

// The key Argon2id makes of `clear` with these, in the stored strings' unpadded base64, so that
// a right password gives exactly the hash part of its stored string. Empty for a salt or cost
// that libsodium cannot take, or memory it cannot get. This is the slow part of a logon and touches
// nothing shared, so any thread may run it.
QString passwordKey(const PasswordSalt& salt, const QString& clear);

}  // namespace zk
