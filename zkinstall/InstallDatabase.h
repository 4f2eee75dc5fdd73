#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace zk {
class DbConnection;
struct ConnectionSettings;
}  // namespace zk

namespace zk::install {

// "Zelkar", or the name in ZK_DATABASE.
QString installDatabaseName(const QProcessEnvironment& environment);

// Connects to settings.database, creating it first when the server does not have it yet.
// Throws ConnectionFailed.
void openInstallDatabase(DbConnection& connection, const ConnectionSettings& settings);

}  // namespace zk::install
