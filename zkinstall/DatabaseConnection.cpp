/*
 * Opens one PostgreSQL connection through libpq without blocking, waits on its socket with a
 * two-second limit per address, and throws ConnectionFailed with the split error text when it
 * cannot connect. Once connected, error verbosity goes back to the default and notices are printed
 * or dropped as the settings ask. execute() runs one command text and throws CommandFailed built
 * by errorOf(); quotedIdentifier() escapes names through the open connection. The connection is
 * owned by a unique_ptr whose Finisher calls PQfinish.
 */
#include "DatabaseConnection.h"

#include "DatabaseError.h"

#include <libpq-fe.h>
#include <poll.h>

#include <QByteArrayList>
#include <chrono>
#include <cstdio>

namespace zk::install {
namespace {

using std::chrono::steady_clock;

// Used both as libpq's connect_timeout and as this file's own per-address deadline.
constexpr std::chrono::seconds kConnectTimeout(2);

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

void printNotice(void*, const char* message) {
    std::fputs(message, stderr);
}

void dropNotice(void*, const char*) {}

PGconn* startConnecting(const ConnectionSettings& settings) {
    // Paired with keywords by position; values stays alive until PQconnectStartParams has copied
    // what it needs.
    const QByteArrayList values = {settings.server.host.toUtf8(),
                                   settings.server.port.toUtf8(),
                                   settings.database.toUtf8(),
                                   settings.user.toUtf8(),
                                   settings.password.toUtf8(),
                                   QByteArray::number(kConnectTimeout.count()),
                                   "UTF8",
                                   "zkinstall"};
    const char* const keywords[] = {"host",
                                    "port",
                                    "dbname",
                                    "user",
                                    "password",
                                    "connect_timeout",
                                    "client_encoding",
                                    "application_name",
                                    nullptr};
    // One slot more than values, left null, so the value list ends where the keyword list's
    // nullptr does.
    const char* valuePointers[std::size(keywords)] = {};
    for (qsizetype i = 0; i < values.size(); ++i) {
        valuePointers[i] = values[i].constData();
    }
    // expand_dbname is 0, so dbname is taken as a plain name, never parsed as a connection string.
    PGconn* connection = PQconnectStartParams(keywords, valuePointers, 0);
    // The verbose form carries the SQLSTATE, which is how a missing database is recognised
    // whatever language the server speaks.
    PQsetErrorVerbosity(connection, PQERRORS_VERBOSE);
    return connection;
}

// libpq applies connect_timeout only to its blocking connect, so this loop keeps the same limit
// for every address it tries. Returns false when an attempt ran out of time.
bool waitUntilConnectedOrFailed(PGconn* connection) {
    // Starts as if waiting to write, the state a fresh non-blocking connect is in.
    PostgresPollingStatusType status = PGRES_POLLING_WRITING;
    int socket = -1;
    steady_clock::time_point deadline;
    while (status != PGRES_POLLING_OK && status != PGRES_POLLING_FAILED) {
        // A new socket means libpq moved on to the next address, so the deadline restarts: two
        // unreachable addresses may take about four seconds.
        if (PQsocket(connection) != socket) {
            socket = PQsocket(connection);
            deadline = steady_clock::now() + kConnectTimeout;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady_clock::now());
        pollfd waitFor{socket, short(status == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        // Either no time left or poll returning 0 counts as a timeout; a poll error falls through
        // to PQconnectPoll.
        if (left.count() <= 0 || poll(&waitFor, 1, int(left.count())) == 0) {
            return false;
        }
        status = PQconnectPoll(connection);
    }
    return true;
}

// Without a result the connection's message is used; a result whose status carries no message gets
// a text naming that status.
DatabaseError errorOf(PGconn* connection, const PGresult* result) {
    if (!result) {
        return {QString::fromUtf8(PQerrorMessage(connection)).trimmed(), QString()};
    }
    const char* message = PQresultErrorMessage(result);
    const ExecStatusType status = PQresultStatus(result);
    return {*message ? QString::fromUtf8(message).trimmed()
                     : QStringLiteral("The server answered %1, which an install script cannot use.")
                           .arg(QString::fromUtf8(PQresStatus(status))),
            QString::fromUtf8(PQresultErrorField(result, PG_DIAG_SQLSTATE))};
}

}  // namespace

DatabaseConnection::DatabaseConnection(const ConnectionSettings& settings)
    : connection_(startConnecting(settings)) {
    PGconn* connection = connection_.get();
    // Null only when libpq could not allocate the connection.
    if (!connection) {
        throw ConnectionFailed({{QStringLiteral("out of memory"), QString()}});
    }
    const bool answered =
        PQstatus(connection) != CONNECTION_BAD && waitUntilConnectedOrFailed(connection);
    // A connection already bad after start is not waited on.
    if (!answered || PQstatus(connection) != CONNECTION_OK) {
        QString message = QString::fromUtf8(PQerrorMessage(connection));
        // The timeout words are added only when the wait gave up, not when libpq itself failed.
        if (!answered && PQstatus(connection) != CONNECTION_BAD) {
            // libpq has already begun the attempt's line ("connection to server ... failed: ").
            message += QStringLiteral("timeout expired");
        }
        throw ConnectionFailed(splitConnectionMessage(message));
    }
    // Verbose errors were needed only while connecting; command errors take the SQL state from the
    // result's field.
    PQsetErrorVerbosity(connection, PQERRORS_DEFAULT);
    // Notices go to standard error when asked for, otherwise they are dropped.
    PQsetNoticeProcessor(connection, settings.showNotices ? printNotice : dropNotice, nullptr);
}

void DatabaseConnection::execute(const QByteArray& commandText) {
    Result result(PQexec(connection_.get(), commandText.constData()));
    // A null result counts as fatal, and errorOf then reads the connection's message.
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    // An empty command text, such as one holding only comments, is accepted.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY) {
        throw CommandFailed(errorOf(connection_.get(), result.get()));
    }
}

QByteArray DatabaseConnection::quotedIdentifier(const QString& name) const {
    const QByteArray utf8 = name.toUtf8();
    // The escaped name is memory libpq allocated; it is copied and then freed with PQfreemem.
    char* quoted = PQescapeIdentifier(connection_.get(), utf8.constData(), utf8.size());
    if (!quoted) {
        throw InstallError(QString::fromUtf8(PQerrorMessage(connection_.get())).trimmed());
    }
    const QByteArray result(quoted);
    PQfreemem(quoted);
    return result;
}

void DatabaseConnection::Finisher::operator()(pg_conn* connection) const {
    PQfinish(connection);
}

}  // namespace zk::install
