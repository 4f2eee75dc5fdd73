/*
 * Wraps one libpq connection. open starts a non-blocking connect and polls it under a per-address
 * deadline; query, execute and stream send parameterised statements and turn libpq results into
 * DbRows or DbError. Every failing result passes through errorOf, which reads the SQLSTATE and
 * message fields and reports ConnectionLost whenever the connection itself has dropped.
 * queryWithin and streamWithin wrap one statement in BEGIN/COMMIT with a transaction-local
 * statement_timeout, and roll back on any exception while the connection still stands. Streaming
 * uses single-row mode and reads every pending result before the connection takes another
 * statement.
 */
#include "db/DbConnection.h"

#include <libpq-fe.h>
#include <poll.h>

#include <QByteArrayList>
#include <chrono>
#include <cstdio>

namespace zk {
namespace {

using std::chrono::steady_clock;

// Lets Result free its PGresult with PQclear on every return and throw path, so the early returns
// and throws below never leak a result.
struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// An absent field reads as empty text, which callers test with isEmpty.
QString errorField(const PGresult* result, int field) {
    return QString::fromUtf8(PQresultErrorField(result, field));
}

// With a result, takes the SQLSTATE, the primary message and the non-empty detail, hint and
// context lines, joined by newlines. Without a result, or when the result has no message, it falls
// back to the connection's own error text. A result that is not a fatal error but carries no
// message gets a message that names its status.
DbError errorOf(PGconn* connection, const PGresult* result) {
    QString state;
    QString message;
    QStringList detail;
    if (result) {
        state = errorField(result, PG_DIAG_SQLSTATE);
        message = errorField(result, PG_DIAG_MESSAGE_PRIMARY);
        for (const int field : {PG_DIAG_MESSAGE_DETAIL, PG_DIAG_MESSAGE_HINT, PG_DIAG_CONTEXT}) {
            if (const QString text = errorField(result, field); !text.isEmpty()) {
                detail.append(text);
            }
        }
        if (message.isEmpty() && PQresultStatus(result) != PGRES_FATAL_ERROR) {
            message = QStringLiteral("The server answered %1, which this program cannot use.")
                          .arg(QString::fromUtf8(PQresStatus(PQresultStatus(result))));
        }
    }
    if (message.isEmpty()) {
        message = QString::fromUtf8(PQerrorMessage(connection)).trimmed();
    }
    // A dropped connection overrides the server's state: the kind is forced to ConnectionLost, and
    // an empty state then becomes that kind's standard one in the DbError constructor.
    if (PQstatus(connection) != CONNECTION_OK) {
        return DbError(DbError::Kind::ConnectionLost, state, message, detail.join(u'\n'));
    }
    // Otherwise the kind follows from the SQLSTATE. With no result the state is empty, so kindOf
    // gives Other and sqlStateOf fills in XX000.
    return DbError(state, message, detail.join(u'\n'));
}

// Copies a whole result into DbRows: column names in result order, each cell as UTF-8 text of its
// libpq length, and SQL NULL kept apart as nullopt rather than empty text. A result of 3 rows and
// 2 columns becomes 3 vectors of 2 cells.
DbRows rowsOf(const PGresult* result) {
    QStringList columns;
    const int columnCount = PQnfields(result);
    for (int c = 0; c < columnCount; ++c) {
        columns << QString::fromUtf8(PQfname(result, c));
    }
    QVector<QVector<std::optional<QString>>> rows;
    const int rowCount = PQntuples(result);
    rows.reserve(rowCount);
    for (int r = 0; r < rowCount; ++r) {
        QVector<std::optional<QString>> row;
        row.reserve(columnCount);
        for (int c = 0; c < columnCount; ++c) {
            if (PQgetisnull(result, r, c)) {
                row.append(std::nullopt);
            } else {
                row.append(QString::fromUtf8(PQgetvalue(result, r, c), PQgetlength(result, r, c)));
            }
        }
        rows.append(std::move(row));
    }
    return DbRows(columns, rows);
}

// The statement time-out and the ISO year-first date style travel as server options in the startup
// packet. The client encoding is fixed to UTF8, so every fromUtf8 in this file reads the right
// bytes. For statementTimeoutMs 30000 the options text is "-c statement_timeout=30000 -c
// DateStyle=ISO,YMD".
PGconn* startConnecting(const ConnectionSettings& settings) {
    const QByteArray options =
        "-c statement_timeout=" + QByteArray::number(settings.statementTimeoutMs) +
        " -c DateStyle=ISO,YMD";
    // Must keep the same order as keywords. These QByteArrays own the bytes that valuePointers
    // points into, so they must outlive the PQconnectStartParams call.
    const QByteArrayList values = {settings.server.host.toUtf8(),
                                   settings.server.port.toUtf8(),
                                   settings.database.toUtf8(),
                                   settings.user.toUtf8(),
                                   settings.password.toUtf8(),
                                   QByteArray::number(settings.connectTimeoutSeconds),
                                   options,
                                   "UTF8",
                                   settings.applicationName.toUtf8()};
    const char* const keywords[] = {"host",
                                    "port",
                                    "dbname",
                                    "user",
                                    "password",
                                    "connect_timeout",
                                    "options",
                                    "client_encoding",
                                    "application_name",
                                    nullptr};
    // Sized from keywords, which has one more entry than values, so the last pointer stays null as
    // libpq's terminator.
    const char* valuePointers[std::size(keywords)] = {};
    for (qsizetype i = 0; i < values.size(); ++i) {
        valuePointers[i] = values[i].constData();
    }
    // expand_dbname 0 takes the database name literally, never as a connection string. The call
    // returns null only when libpq cannot allocate the connection object.
    return PQconnectStartParams(keywords, valuePointers, 0);
}

// libpq applies connect_timeout only to its blocking connect, so this loop keeps the same limit
// for every address it tries. Returns false when an attempt ran out of time.
bool waitUntilConnectedOrFailed(PGconn* connection, std::chrono::seconds timeout) {
    // A freshly started libpq connect first waits for the socket to become writable, so the first
    // wait is for writing.
    PostgresPollingStatusType status = PGRES_POLLING_WRITING;
    int socket = -1;
    steady_clock::time_point deadline;
    while (status != PGRES_POLLING_OK && status != PGRES_POLLING_FAILED) {
        // libpq opens a new socket for each address it tries, and a changed descriptor restarts
        // the deadline. With a 5 s timeout and a host that resolves to two addresses, the whole
        // wait may reach about 10 s.
        if (PQsocket(connection) != socket) {
            socket = PQsocket(connection);
            deadline = steady_clock::now() + timeout;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - steady_clock::now());
        pollfd waitFor{socket, short(status == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        // A deadline already passed, or a poll that returns 0 with nothing ready, ends the wait as
        // a timeout. Any other poll result goes on to PQconnectPoll.
        if (left.count() <= 0 || poll(&waitFor, 1, int(left.count())) == 0) {
            return false;
        }
        // Each call moves the handshake one step and says whether to wait for reading or writing
        // next. OK and FAILED both end the loop with true, and the caller then reads PQstatus.
        status = PQconnectPoll(connection);
    }
    return true;
}

}  // namespace

DbConnection::DbConnection() = default;

DbConnection::~DbConnection() = default;

// Success needs both a finished poll loop and CONNECTION_OK. Otherwise libpq's message, with
// "timeout expired" appended for a cut-off attempt, goes to classifyConnectFailure together with
// whether the server asked for a password.
std::optional<ConnectFailure> DbConnection::open(const ConnectionSettings& settings) {
    close();
    conn_.reset(startConnecting(settings));
    PGconn* connection = conn_.get();
    // Null means libpq could not even allocate the connection object.
    if (!connection) {
        return ConnectFailure(DbError::Kind::Other, false, QString(),
                              QStringLiteral("out of memory"));
    }
    // The verbose form puts the server's SQLSTATE into the message, which is how a refusal is
    // recognised whatever language the server speaks.
    PQsetErrorVerbosity(connection, PQERRORS_VERBOSE);
    // CONNECTION_BAD right after the start means libpq failed before any network wait, so the poll
    // loop is skipped.
    const bool answered = PQstatus(connection) != CONNECTION_BAD &&
                          waitUntilConnectedOrFailed(
                              connection, std::chrono::seconds(settings.connectTimeoutSeconds));
    if (answered && PQstatus(connection) == CONNECTION_OK) {
        // Returns to default verbosity once connected; DbError takes the SQLSTATE from its own
        // result field, not from the message text.
        PQsetErrorVerbosity(connection, PQERRORS_DEFAULT);
        // this becomes the notice callback's argument, so the object must stay where it is while
        // conn_ is open; copying is deleted.
        PQsetNoticeProcessor(connection, receiveNotice, this);
        return std::nullopt;
    }
    QString message = QString::fromUtf8(PQerrorMessage(connection));
    // Not answered yet not BAD means the deadline cut libpq off mid-handshake; a BAD status means
    // libpq itself failed the attempt.
    const bool timedOut = !answered && PQstatus(connection) != CONNECTION_BAD;
    if (timedOut) {
        // libpq has already begun the attempt's line ("connection to server ... failed: ").
        message += QStringLiteral("timeout expired");
    }
    const ConnectFailure failure =
        classifyConnectFailure(message, PQconnectionNeedsPassword(connection), timedOut);
    // Closed only after the message and the password flag are read, since both come from the
    // handle.
    close();
    return failure;
}

bool DbConnection::isConnected() const {
    return conn_ && PQstatus(conn_.get()) == CONNECTION_OK;
}

bool DbConnection::stillOpen() {
    // libpq's socket never blocks, so this reads only what has already come.
    return isConnected() && PQconsumeInput(conn_.get()) == 1 &&
           PQstatus(conn_.get()) == CONNECTION_OK;
}

// Dropping conn_ runs Finisher, that is PQfinish. After this, every caller of requireConnection
// throws NotConnected.
void DbConnection::close() {
    conn_.reset();
}

// Sends all values as text and leaves their types to the server. TUPLES_OK gives the rows and
// COMMAND_OK an empty DbRows. Any other status, including a null result treated as fatal, throws
// through errorOf.
DbRows DbConnection::query(const QString& statement, const QVector<QByteArray>& values) {
    requireConnection();
    // The pointers borrow from values for the whole blocking call. constData of an empty
    // QByteArray is an empty string, so no value here reaches the server as NULL.
    std::vector<const char*> valuePointers;
    for (const QByteArray& value : values) {
        valuePointers.push_back(value.constData());
    }
    // The temporary from toUtf8 lives until the end of this full expression, which covers the
    // whole PQexecParams call.
    Result result(PQexecParams(conn_.get(), statement.toUtf8().constData(),
                               int(valuePointers.size()), nullptr, valuePointers.data(), nullptr,
                               nullptr, 0));
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_TUPLES_OK) {
        return rowsOf(result.get());
    }
    if (status != PGRES_COMMAND_OK) {
        throw errorOf(conn_.get(), result.get());
    }
    return {};
}

// The time-out is set with set_config's local flag, so it lasts only until COMMIT or ROLLBACK.
// Whatever work throws, the transaction is rolled back if the connection still stands, and the
// exception goes on. Callers must not already be inside a transaction, since BEGIN there opens no
// new one.
template <class Work>
auto DbConnection::within(int statementTimeoutMs, Work work) {
    execute("BEGIN");
    try {
        // Passed as a bound text value such as "2000"; the third argument true makes it local to
        // this transaction.
        query(QStringLiteral("SELECT set_config('statement_timeout', $1, true)"),
              {QByteArray::number(statementTimeoutMs)});
        auto result = work();
        execute("COMMIT");
        return result;
    } catch (...) {
        // On a dropped connection ROLLBACK would itself throw and replace the original error, so
        // it is skipped.
        if (isConnected()) {
            execute("ROLLBACK");
        }
        throw;
    }
}

DbRows DbConnection::queryWithin(int statementTimeoutMs, const QString& statement,
                                 const QVector<QByteArray>& values) {
    // The lambda's DbRows becomes within's return value.
    return within(statementTimeoutMs, [&] { return query(statement, values); });
}

void DbConnection::streamWithin(int statementTimeoutMs, const QString& statement,
                                const QVector<QByteArray>& values, DbRowSink& sink) {
    // within returns work's result, so this lambda returns true to give it a value.
    within(statementTimeoutMs, [&] {
        stream(statement, values, sink);
        return true;
    });
}

// Reads results one by one. The first result that has columns gives the sink names and type oids,
// each SINGLE_TUPLE gives one row, and the closing TUPLES_OK only ends the set. An error result is
// remembered while reading goes on, so the connection is idle again before the error is thrown.
void DbConnection::stream(const QString& statement, const QVector<QByteArray>& values,
                          DbRowSink& sink) {
    PGconn* connection = requireConnection();
    std::vector<const char*> valuePointers;
    for (const QByteArray& value : values) {
        valuePointers.push_back(value.constData());
    }
    if (!PQsendQueryParams(connection, statement.toUtf8().constData(), int(valuePointers.size()),
                           nullptr, valuePointers.data(), nullptr, nullptr, 0)) {
        throw errorOf(connection, nullptr);
    }
    // Every result must be read before the connection takes the next statement, also when the
    // sink or the server gave up half-way.
    const auto drain = [connection] {
        while (Result rest{PQgetResult(connection)}) {
        }
    };
    // Single-row mode must be set after sending and before any PQgetResult. When setting it fails
    // the query is already queued, so its results are read off before throwing.
    if (!PQsetSingleRowMode(connection)) {
        const DbError error = errorOf(connection, nullptr);
        drain();
        throw error;
    }
    bool columnsGiven = false;
    std::optional<DbError> failure;
    try {
        // PQgetResult returns null once all of the statement's results have been read, which ends
        // the loop.
        while (Result result{PQgetResult(connection)}) {
            const ExecStatusType status = PQresultStatus(result.get());
            if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK) {
                failure = errorOf(connection, result.get());
                continue;
            }
            // An empty result has no SINGLE_TUPLE, so its columns come from the closing TUPLES_OK.
            // Either way the sink gets them exactly once.
            if (!columnsGiven) {
                QVector<DbColumn> columns;
                for (int c = 0; c < PQnfields(result.get()); ++c) {
                    columns.append(
                        {QString::fromUtf8(PQfname(result.get(), c)), PQftype(result.get(), c)});
                }
                sink.columns(columns);
                columnsGiven = true;
            }
            if (status == PGRES_SINGLE_TUPLE) {
                // The view borrows the result, which Result frees at the end of this iteration;
                // the sink must copy anything it keeps.
                sink.row(DbRowView(result.get()));
            }
        }
    } catch (...) {
        // Asks the server to stop, so the drain need not read the rest of a large result. If no
        // cancel object can be made, the drain reads everything.
        if (std::unique_ptr<DbCanceller> stop = canceller()) {
            stop->cancel();
        }
        drain();
        throw;
    }
    if (failure) {
        throw *failure;
    }
}

// PQexec may run several ;-separated statements and returns only the last result; an error in an
// earlier statement stops the text and is what comes back. EMPTY_QUERY is accepted, so an empty
// text passes.
void DbConnection::execute(const QByteArray& commandText) {
    requireConnection();
    Result result(PQexec(conn_.get(), commandText.constData()));
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY) {
        throw errorOf(conn_.get(), result.get());
    }
}

int DbConnection::socket() const {
    // To be waited on with select or poll before calling takeNotifications.
    return PQsocket(requireConnection());
}

// PQconsumeInput must run first, because PQnotifies only hands out notifications already read from
// the socket. Each PGnotify is one allocation that includes its payload, so one PQfreemem frees it
// after the copy.
QVector<QByteArray> DbConnection::takeNotifications() {
    pg_conn* connection = requireConnection();
    // 0 means the read failed; errorOf gives ConnectionLost when the status has turned BAD.
    if (PQconsumeInput(connection) == 0) {
        throw errorOf(connection, nullptr);
    }
    QVector<QByteArray> payloads;
    while (PGnotify* notification = PQnotifies(connection)) {
        payloads.append(QByteArray(notification->extra));
        PQfreemem(notification);
    }
    return payloads;
}

// Guards every method that needs the handle: a closed or never-opened connection throws
// NotConnected, whose state becomes 08003.
pg_conn* DbConnection::requireConnection() const {
    if (!conn_) {
        throw DbError(DbError::Kind::NotConnected, QString(), QStringLiteral("not connected"));
    }
    return conn_.get();
}

// PQconninfo lists every option libpq knows along with the value in use. Only options that have a
// value are kept, the password and connect_timeout among them, so openWith reproduces this
// connection. The array is freed with PQconninfoFree.
DbParameters DbConnection::parameters() const {
    PQconninfoOption* options = PQconninfo(requireConnection());
    if (!options) {
        throw DbError(DbError::Kind::Other, QString(), QStringLiteral("out of memory"));
    }
    DbParameters parameters;
    for (const PQconninfoOption* option = options; option->keyword; ++option) {
        if (option->val) {
            parameters.append({QByteArray(option->keyword), QByteArray(option->val)});
        }
    }
    PQconninfoFree(options);
    return parameters;
}

// Opens blocking, with keywords and values in parallel vectors that end in null and borrow from
// parameters. On failure the handle is closed and a ServerUnreachable error carries libpq's
// message.
void DbConnection::openWith(const DbParameters& parameters) {
    close();
    std::vector<const char*> keywords;
    std::vector<const char*> values;
    for (const auto& [keyword, value] : parameters) {
        keywords.push_back(keyword.constData());
        values.push_back(value.constData());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    conn_.reset(PQconnectdbParams(keywords.data(), values.data(), 0));
    if (!conn_ || PQstatus(conn_.get()) != CONNECTION_OK) {
        const QString message = conn_ ? QString::fromUtf8(PQerrorMessage(conn_.get())).trimmed()
                                      : QStringLiteral("out of memory");
        close();
        throw DbError(DbError::Kind::ServerUnreachable, QString(), message);
    }
    PQsetNoticeProcessor(conn_.get(), receiveNotice, this);
}

// PQgetCancel copies what a cancel request needs, so the canceller works apart from this object.
// It is null when libpq cannot make one.
std::unique_ptr<DbCanceller> DbConnection::canceller() const {
    pg_cancel* cancel = PQgetCancel(requireConnection());
    return cancel ? std::make_unique<DbCanceller>(cancel) : nullptr;
}

DbCanceller::DbCanceller(pg_cancel* cancel) : cancel_(cancel) {}

DbCanceller::~DbCanceller() {
    PQfreeCancel(cancel_);
}

// PQcancel writes any failure text into error, and that text is not read; the statement's own
// result reports what happened.
void DbCanceller::cancel() const {
    char error[256];
    PQcancel(cancel_, error, int(sizeof error));
}

bool DbRowView::isNull(int column) const {
    // Row 0 always, because in single-row mode each result holds exactly one row.
    return PQgetisnull(result_, 0, column);
}

QByteArrayView DbRowView::value(int column) const {
    return QByteArrayView(PQgetvalue(result_, 0, column), PQgetlength(result_, 0, column));
}

QByteArray DbConnection::quotedIdentifier(const QString& name) const {
    requireConnection();
    const QByteArray utf8 = name.toUtf8();
    // Wraps the name in double quotes and doubles the quotes inside it, following the connection's
    // encoding: 'my"tab' becomes '"my""tab"'. Null means the name is invalid in that encoding or
    // memory ran out.
    char* quoted = PQescapeIdentifier(conn_.get(), utf8.constData(), utf8.size());
    if (!quoted) {
        throw DbError(DbError::Kind::InvalidValue, QString(),
                      QString::fromUtf8(PQerrorMessage(conn_.get())).trimmed());
    }
    const QByteArray result(quoted);
    PQfreemem(quoted);
    return result;
}

void DbConnection::setNoticeHandler(NoticeHandler handler) {
    noticeHandler_ = std::move(handler);
}

// libpq's C callback: self is the DbConnection registered with PQsetNoticeProcessor. libpq's
// notice text already ends in a newline, so fputs adds none.
void DbConnection::receiveNotice(void* self, const char* message) {
    const NoticeHandler& handler = static_cast<DbConnection*>(self)->noticeHandler_;
    if (handler) {
        handler(QString::fromUtf8(message));
    } else {
        std::fputs(message, stderr);
    }
}

void DbConnection::Finisher::operator()(pg_conn* connection) const {
    // Closes the socket and frees the handle; unique_ptr calls this only for a non-null pointer.
    PQfinish(connection);
}

}  // namespace zk
