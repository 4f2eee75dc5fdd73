/*
 * Keeps two most-recently-used lists in ZkRegistry: five user slots (Logon_userN) and three server
 * slots (Logon_serverN), plus a per-user flag that hides the SQL connect help. prepare has to run
 * first, because ZkRegistry ignores every write until its file exists.
 */
#include "options/LogonMemory.h"

namespace zk {
namespace {

QString userKey(int n) {
    return QStringLiteral("Logon_user") + QString::number(n);
}

QString serverKey(int n) {
    return QStringLiteral("Logon_server") + QString::number(n);
}

QString connectHelpKey(const QString& user) {
    return user + QStringLiteral("-dontshowSqlConnectError");
}

}  // namespace

void LogonMemory::prepare() {
    registry_.create();
    // Seeds the two names only when slot 1 is empty, so a file that already remembers a user is
    // left as it is.
    if (registry_.RegReadString(userKey(1)).isEmpty()) {
        registry_.RegWriteString(userKey(1), QStringLiteral("manager"));
        registry_.RegWriteString(userKey(2), QStringLiteral("operator"));
    }
}

QStringList LogonMemory::users() const {
    QStringList list;
    for (int n = 1; n <= 5; ++n) {
        list << registry_.RegReadString(userKey(n));
    }
    return list;
}

QStringList LogonMemory::servers() const {
    QStringList list;
    for (int n = 1; n <= 3; ++n) {
        list << registry_.RegReadString(serverKey(n));
    }
    return list;
}

void LogonMemory::rememberUser(const QString& user) {
    if (user.isEmpty()) {
        return;
    }
    for (int n = 1; n <= 5; ++n) {
        // Example: with slots [manager, operator, "", "", ""], the user "Operator" matches slot 2.
        // Slot 2 then gets "manager", and slot 1 gets "Operator" with the letter case just typed.
        if (registry_.RegReadString(userKey(n)).compare(user, Qt::CaseInsensitive) == 0) {
            if (n > 1) {
                registry_.RegWriteString(userKey(n), registry_.RegReadString(userKey(1)));
                registry_.RegWriteString(userKey(1), user);
            }
            return;
        }
    }
    // A new name shifts slots 1 to 4 down into 2 to 5, so whatever was in slot 5 is dropped.
    for (int n = 5; n > 1; --n) {
        registry_.RegWriteString(userKey(n), registry_.RegReadString(userKey(n - 1)));
    }
    registry_.RegWriteString(userKey(1), user);
}

void LogonMemory::rememberServer(const QString& server) {
    if (server.isEmpty()) {
        return;
    }
    // Checked in the order 1, 3, 2, as the dialog always has.
    for (int n : {1, 3, 2}) {
        if (registry_.RegReadString(serverKey(n)).compare(server, Qt::CaseInsensitive) == 0) {
            if (n > 1) {
                registry_.RegWriteString(serverKey(n), registry_.RegReadString(serverKey(1)));
                registry_.RegWriteString(serverKey(1), server);
            }
            return;
        }
    }
    registry_.RegWriteString(serverKey(3), registry_.RegReadString(serverKey(2)));
    registry_.RegWriteString(serverKey(2), registry_.RegReadString(serverKey(1)));
    registry_.RegWriteString(serverKey(1), server);
}

bool LogonMemory::connectHelpSuppressed(const QString& user) const {
    // Any non-empty text under "<user>-dontshowSqlConnectError" counts as suppressed, not only the
    // "1" written below.
    return !registry_.RegReadString(connectHelpKey(user)).isEmpty();
}

void LogonMemory::suppressConnectHelp(const QString& user) {
    registry_.RegWriteString(connectHelpKey(user), QStringLiteral("1"));
}

}  // namespace zk
