// Prints the Argon2id hash of the password read from standard input (one line), the form in
// which the club database keeps customer passwords. Used by the set-up of a demo club.
#include "accounts/PasswordHash.h"

#include <QTextStream>
#include <cstdio>

int main() {
    QTextStream in(stdin);
    const QString password = in.readLine();
    if (password.isEmpty()) {
        std::fprintf(stderr, "zkpasswd: give the password on standard input\n");
        return 2;
    }
    std::printf("%s\n", qPrintable(zk::hashPassword(password)));
    return 0;
}
