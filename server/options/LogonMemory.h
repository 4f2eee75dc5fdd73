#pragma once

#include "options/ZkRegistry.h"

#include <QStringList>

namespace zk {

// The logon dialog's memory of recent user names and servers in the per-user settings.
class LogonMemory {
public:
    explicit LogonMemory(ZkRegistry& registry) : registry_(registry) {}

    // Creates the settings the first time (with "manager" and "operator" as the first names).
    void prepare();
    QStringList users() const;    // Logon_user1..5, empty ones included
    QStringList servers() const;  // Logon_server1..3

    // After a successful logon: a name already known swaps places with the first; a new one
    // pushes the others down. Names compare without regard to letter case.
    void rememberUser(const QString& user);
    void rememberServer(const QString& server);

    bool connectHelpSuppressed(const QString& user) const;
    void suppressConnectHelp(const QString& user);

private:
    ZkRegistry& registry_;
};

}  // namespace zk
