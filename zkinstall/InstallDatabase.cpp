#include "InstallDatabase.h"

#include "DatabaseError.h"

namespace zk::install {
namespace {

const QString kInvalidCatalogName = QStringLiteral("3D000");
const QString kDuplicateDatabase = QStringLiteral("42P04");

void createDatabase(const ConnectionSettings& settings) {
    ConnectionSettings maintenance = settings;
    maintenance.database = QStringLiteral("postgres");
    DatabaseConnection connection(maintenance);
    try {
        const QByteArray name = connection.quotedIdentifier(settings.database);
        connection.execute(QByteArray("CREATE DATABASE ").append(name));
    } catch (const CommandFailed& failure) {
        // Another installer may have been quicker; its database serves as well.
        if (failure.sqlState() != kDuplicateDatabase) {
            throw ConnectionFailed({{failure.message(), failure.sqlState()}});
        }
    }
}

DatabaseConnection connectOrCreate(const ConnectionSettings& settings) {
    try {
        return DatabaseConnection(settings);
    } catch (const ConnectionFailed& failure) {
        if (!failure.hasSqlState(kInvalidCatalogName)) {
            throw;
        }
    }
    createDatabase(settings);
    return DatabaseConnection(settings);
}

}  // namespace

QString installDatabaseName(const QProcessEnvironment& environment) {
    const QString name = environment.value(QStringLiteral("ZK_DATABASE"));
    return name.isEmpty() ? QStringLiteral("Zelkar") : name;
}

DatabaseConnection openInstallDatabase(const ConnectionSettings& settings) {
    DatabaseConnection connection = connectOrCreate(settings);
    try {
        connection.execute("SET DateStyle = 'ISO, YMD'");
    } catch (const CommandFailed& failure) {
        throw ConnectionFailed({{failure.message(), failure.sqlState()}});
    }
    return connection;
}

}  // namespace zk::install
