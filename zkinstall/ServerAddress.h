#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace zk::install {

// Where the database server listens. A host that starts with '/' is the folder of its socket.
struct ServerAddress {
    QString host;
    QString port;
};

// "host" or "host:port", split at the last colon ("[v6-address]:port" for IPv6). A missing host
// is this computer's name, a missing port PGPORT, else 5432. Throws InstallError (usage) for a
// port that is not a number from 1 to 65535.
ServerAddress parseServerAddress(const QString& server, const QProcessEnvironment& environment);

}  // namespace zk::install
