#pragma once

#include "db/DbError.h"

#include <QList>
#include <QString>

namespace zk {

// One error in libpq's report of a failed connection; libpq tries every address a host name
// has, and each attempt that failed has its own.
struct ConnectAttemptError {
    QString description;  // the attempt's text, its SQLSTATE and the server's source line left out
    QString sqlState;     // empty when no server answered that attempt

    friend bool operator==(const ConnectAttemptError&, const ConnectAttemptError&) = default;
};

// Why a connection did not open.
struct ConnectFailure {
    // A refusal told by its SQLSTATE; the kind follows from it.
    ConnectFailure(bool serverReached, QString sqlState, QString description);
    ConnectFailure(DbError::Kind kind, bool serverReached, QString sqlState, QString description);

    DbError::Kind kind;
    bool serverReached;  // a PostgreSQL server answered
    QString sqlState;    // never empty
    // The server's own words when it answered, else libpq's account of what went wrong.
    QString description;
    QList<ConnectAttemptError> attempts;
};

// The errors in libpq's message about a failed connection, one per attempt, each with the
// SQLSTATE that the verbose form of the message carries.
QList<ConnectAttemptError> splitConnectionMessage(const QString& message);

// What libpq's message (written with PQERRORS_VERBOSE) and state say about a failed connection.
// The wording of the message is never read, as both the server and libpq may speak another
// language: a server that answered is known by the SQLSTATE that libpq puts in a fixed place
// after the severity ("FATAL:  28P01: ..."), a password that was wanted and not given by
// passwordNeeded (PQconnectionNeedsPassword), and timedOut says that the wait for an answer ran
// out. Anything else means that no database server answered at that address.
ConnectFailure classifyConnectFailure(const QString& libpqMessage, bool passwordNeeded,
                                      bool timedOut);

}  // namespace zk
