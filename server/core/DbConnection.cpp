/*
 * Opens and runs one libpq connection to the club database. open() builds matching keyword and
 * value arrays from ConnectParams, sets the statement time-out and ISO dates as session options,
 * and turns a failure into a ConnectFailure by reading libpq's message. call() sends a statement
 * with bound text values and copies the rows into a ResultSet, while execText() runs plain SQL.
 * Both throw DbError, whose kind comes from the SQLSTATE, or is ConnectionLost whenever the
 * connection itself is no longer OK.
 */
#include "DbConnection.h"

#include "DbError.h"

#include <libpq-fe.h>

#include <QByteArrayList>

namespace zk {
namespace {

// Lets a Result clear the PGresult on every path, including when a DbError is thrown.
struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// Takes the SQLSTATE and primary message from the result if there is one, and falls back to the
// connection's last error text. A connection that is no longer OK wins over the SQLSTATE, so a
// dropped link always reads as ConnectionLost.
DbError errorOf(PGconn* conn, const PGresult* result) {
    QString state;
    QString message;
    if (result) {
        state = QString::fromUtf8(PQresultErrorField(result, PG_DIAG_SQLSTATE));
        message = QString::fromUtf8(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY));
    }
    if (message.isEmpty()) {
        message = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    }
    if (PQstatus(conn) != CONNECTION_OK) {
        return DbError(DbError::Kind::ConnectionLost, state, message);
    }
    return DbError(DbError::kindOf(state), state, message);
}

// Copies every cell before the result is cleared. A NULL becomes nullopt, which keeps it apart
// from an empty text, and each value is read as exactly PQgetlength bytes.
ResultSet readResult(const PGresult* result) {
    QStringList columns;
    const int nColumns = PQnfields(result);
    for (int c = 0; c < nColumns; ++c) {
        columns << QString::fromUtf8(PQfname(result, c));
    }
    QVector<QVector<std::optional<QString>>> rows;
    const int nRows = PQntuples(result);
    rows.reserve(nRows);
    for (int r = 0; r < nRows; ++r) {
        QVector<std::optional<QString>> row;
        row.reserve(nColumns);
        for (int c = 0; c < nColumns; ++c) {
            if (PQgetisnull(result, r, c)) {
                row.append(std::nullopt);
            } else {
                row.append(QString::fromUtf8(PQgetvalue(result, r, c), PQgetlength(result, r, c)));
            }
        }
        rows.append(std::move(row));
    }
    return ResultSet(columns, rows);
}

}  // namespace

QString clubDatabaseName() {
    const QString name = qEnvironmentVariable("ZK_DATABASE");
    // An unset variable and an empty one both give "Zelkar".
    return name.isEmpty() ? QStringLiteral("Zelkar") : name;
}

std::pair<QString, QString> splitServer(const QString& server) {
    QString host = server.trimmed();
    QString port = qEnvironmentVariable("PGPORT", QStringLiteral("5432"));
    // The colon must come after the first character. "db:6000" gives host "db" and port "6000",
    // while "db" keeps PGPORT or 5432.
    const qsizetype colon = host.lastIndexOf(u':');
    if (colon > 0) {
        port = host.mid(colon + 1);
        host.truncate(colon);
    }
    return {host, port};
}

ConnectFailure classifyConnectError(const QString& libpqMessage) {
    // libpq reports the server's own refusal as a FATAL line; anything else means we never
    // got an answer from a PostgreSQL server at that address.
    ConnectFailure failure;
    failure.description = libpqMessage.trimmed();
    // Only a message with "FATAL:" counts as reached. The first phrase in the table that matches
    // picks the SQLSTATE, so "password authentication failed" gives 28P01, and anything unmatched
    // keeps 08001.
    failure.serverReached = libpqMessage.contains(QLatin1String("FATAL:"));
    static const std::pair<const char*, const char*> states[] = {
        {"password authentication failed", "28P01"},
        {"no pg_hba.conf entry", "28000"},
        {"role \"", "28000"},
        {"database \"", "3D000"},
        {"permission denied", "42501"},
        {"too many connections", "53300"},
    };
    failure.sqlState = QStringLiteral("08001");
    if (failure.serverReached) {
        for (const auto& [phrase, state] : states) {
            if (libpqMessage.contains(QLatin1String(phrase))) {
                failure.sqlState = QLatin1String(state);
                break;
            }
        }
    }
    return failure;
}

DbConnection::DbConnection() = default;

DbConnection::~DbConnection() {
    close();
}

std::optional<ConnectFailure> DbConnection::open(const ConnectParams& params) {
    // Closing first means reopening never leaves the previous handle open.
    close();
    const auto [host, port] = splitServer(params.server);
    const QByteArray database =
        (params.database.isEmpty() ? clubDatabaseName() : params.database).toUtf8();
    // With statementTimeoutMs 5000 this gives "-c statement_timeout=5000 -c DateStyle=ISO,YMD", so
    // timestamps arrive in the ISO form that parseDatabaseTimestamp reads.
    const QByteArray options =
        "-c statement_timeout=" + QByteArray::number(params.statementTimeoutMs) +
        " -c DateStyle=ISO,YMD";
    const QByteArrayList values = {host.toUtf8(),
                                   port.toUtf8(),
                                   database,
                                   params.user.toUtf8(),
                                   params.password.toUtf8(),
                                   QByteArray::number(params.connectTimeoutSeconds),
                                   options,
                                   "UTF8",
                                   "ZKServer"};
    // Keywords and values must stay in the same order, each ending with nullptr. The value bytes
    // live in `values` until the call returns.
    const char* keywords[] = {"host",
                              "port",
                              "dbname",
                              "user",
                              "password",
                              "connect_timeout",
                              "options",
                              "client_encoding",
                              "application_name",
                              nullptr};
    std::vector<const char*> valuePtrs;
    for (const QByteArray& v : values) {
        valuePtrs.push_back(v.constData());
    }
    valuePtrs.push_back(nullptr);
    // The handle is kept on failure just long enough to read its error message before close()
    // frees it.
    conn_ = PQconnectdbParams(keywords, valuePtrs.data(), 0);
    if (PQstatus(conn_) == CONNECTION_OK) {
        return std::nullopt;
    }
    const ConnectFailure failure = classifyConnectError(QString::fromUtf8(PQerrorMessage(conn_)));
    close();
    return failure;
}

bool DbConnection::isConnected() const {
    // Without a handle this is false and PQstatus is never asked.
    return conn_ && PQstatus(conn_) == CONNECTION_OK;
}

void DbConnection::close() {
    if (conn_) {
        PQfinish(conn_);
        conn_ = nullptr;
    }
}

ResultSet DbConnection::call(const ProcCall& call) {
    // Calling with no connection gives NotConnected with an empty SQLSTATE.
    if (!conn_) {
        throw DbError(DbError::Kind::NotConnected, QString(), QStringLiteral("not connected"));
    }
    const QByteArray statement = call.statement().toUtf8();
    const QVector<QByteArray> values = call.boundValues();
    std::vector<const char*> valuePtrs;
    for (const QByteArray& v : values) {
        valuePtrs.push_back(v.constData());
    }
    // All parameters go as text with server-chosen types, and results come back as text. The count
    // is the number of bound values, which has to match the statement's placeholders.
    Result result(PQexecParams(conn_, statement.constData(), int(valuePtrs.size()), nullptr,
                               valuePtrs.data(), nullptr, nullptr, 0));
    // Only a row-returning result counts as success here. A missing result is handed to errorOf as
    // null.
    if (!result || PQresultStatus(result.get()) != PGRES_TUPLES_OK) {
        throw errorOf(conn_, result.get());
    }
    return readResult(result.get());
}

void DbConnection::execText(const QString& sql) {
    if (!conn_) {
        throw DbError(DbError::Kind::NotConnected, QString(), QStringLiteral("not connected"));
    }
    Result result(PQexec(conn_, sql.toUtf8().constData()));
    // A missing result is treated as a fatal error. Unlike call(), both command and row results
    // pass.
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        throw errorOf(conn_, result.get());
    }
}

}  // namespace zk
