/*
 * Opens the connection the installer works on, and creates the target database first when the
 * server reports it unknown. Creation goes through the postgres maintenance database, since the
 * target cannot be connected to before it exists. A race with another installer that created it
 * first is tolerated.
 */
#include "zkinstall/InstallDatabase.h"

#include "db/DbConnection.h"
#include "zkinstall/ConnectionFailed.h"

namespace zk::install {
namespace {

const QString kDuplicateDatabase = QStringLiteral("42P04");

void connect(DbConnection& connection, const ConnectionSettings& settings) {
    if (const std::optional<ConnectFailure> failure = connection.open(settings)) {
        throw ConnectionFailed(*failure);
    }
}

void createDatabase(const ConnectionSettings& settings) {
    ConnectionSettings maintenance = settings;
    // The target does not exist yet, so CREATE DATABASE has to be sent from another database.
    maintenance.database = QStringLiteral("postgres");
    DbConnection connection;
    connect(connection, maintenance);
    try {
        // Quoted, so a name from ZK_DATABASE with capitals or other characters is kept exactly as
        // given.
        const QByteArray name = connection.quotedIdentifier(settings.database);
        connection.execute(QByteArray("CREATE DATABASE ").append(name));
    } catch (const DbError& failure) {
        // Another installer may have been quicker; its database serves as well.
        if (failure.sqlState() != kDuplicateDatabase) {
            throw ConnectionFailed({{failure.message(), failure.sqlState()}});
        }
    }
}

}  // namespace

QString installDatabaseName(const QProcessEnvironment& environment) {
    const QString name = environment.value(QStringLiteral("ZK_DATABASE"));
    return name.isEmpty() ? QStringLiteral("Zelkar") : name;
}

void openInstallDatabase(DbConnection& connection, const ConnectionSettings& settings) {
    const std::optional<ConnectFailure> failure = connection.open(settings);
    if (!failure) {
        return;
    }
    // Only an unknown database leads to creating it; a wrong password or an unreachable server is
    // reported at once.
    if (failure->kind != DbError::Kind::UnknownDatabase) {
        throw ConnectionFailed(*failure);
    }
    createDatabase(settings);
    connect(connection, settings);
}

}  // namespace zk::install
