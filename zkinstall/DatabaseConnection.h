#pragma once

#include "ServerAddress.h"

#include <QByteArray>
#include <QString>
#include <memory>

struct pg_conn;

namespace zk::install {

struct ConnectionSettings {
    ServerAddress server;
    QString database;
    QString user;
    QString password;  // empty: none given, libpq may still find one in PGPASSWORD or ~/.pgpass
    bool showNotices = false;
};

// One libpq connection. Nothing here prints the password or passes it anywhere but to libpq.
class DatabaseConnection {
public:
    // Throws ConnectionFailed with every error libpq reported.
    explicit DatabaseConnection(const ConnectionSettings& settings);

    // Runs one command text; it may hold several statements. Throws CommandFailed.
    void execute(const QByteArray& commandText);

    QByteArray quotedIdentifier(const QString& name) const;

private:
    struct Finisher {
        void operator()(pg_conn* connection) const;
    };
    std::unique_ptr<pg_conn, Finisher> connection_;
};

}  // namespace zk::install
