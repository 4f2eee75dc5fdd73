#pragma once

#include "InstallError.h"

#include <QList>
#include <QString>

namespace zk::install {

// One error as the database client reports it. libpq has no native error numbers.
struct DatabaseError {
    QString description;
    QString sqlState;  // empty when the server was never reached

    friend bool operator==(const DatabaseError&, const DatabaseError&) = default;
};

// A connection that did not open; the message lists every error, as set-up logs expect it.
class ConnectionFailed : public InstallError {
public:
    explicit ConnectionFailed(const QList<DatabaseError>& errors);

    const QList<DatabaseError>& errors() const { return errors_; }
    bool hasSqlState(const QString& sqlState) const;

private:
    QList<DatabaseError> errors_;
};

// A command text that the server refused.
class CommandFailed : public InstallError {
public:
    explicit CommandFailed(const DatabaseError& error)
        : InstallError(error.description), sqlState_(error.sqlState) {}

    const QString& sqlState() const { return sqlState_; }

private:
    QString sqlState_;
};

// The errors in libpq's message about a failed connection, one per attempt, each with the
// SQLSTATE that the verbose form of the message carries.
QList<DatabaseError> splitConnectionMessage(const QString& message);

// "Ошибка при подключении:" followed by Description, Native error and SQL State of every error.
QString connectionFailureText(const QList<DatabaseError>& errors);

}  // namespace zk::install
