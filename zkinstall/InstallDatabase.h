#pragma once

#include "DatabaseConnection.h"

#include <QProcessEnvironment>
#include <QString>

namespace zk::install {

// "Zelkar", or the name in ZK_DATABASE.
QString installDatabaseName(const QProcessEnvironment& environment);

// Connects to settings.database, creating it first when the server does not have it yet, and
// makes the session read date literals as year-month-day. Throws ConnectionFailed.
DatabaseConnection openInstallDatabase(const ConnectionSettings& settings);

}  // namespace zk::install
