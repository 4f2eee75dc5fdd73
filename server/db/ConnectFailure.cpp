#include "db/ConnectFailure.h"

#include <QRegularExpression>

namespace zk {
namespace {

// libpq's verbose form puts the SQLSTATE after the severity, both in fixed places:
// "FATAL:  3D000: database ...". The severity word is in the server's language.
const QRegularExpression kSqlState(QStringLiteral(":  ([0-9A-Z]{5}): ([^\\n]*)"));
// Detail, hint and location lines read "LABEL:  text", the label in the client's language.
const QRegularExpression kLabelledLine(QStringLiteral("^\\S+:  "));
// The server's source position is of no use to the person connecting.
const QRegularExpression kLocationLine(QStringLiteral("^\\S+:  \\S+, \\S+:\\d+$"));

bool continuesError(const QString& line) {
    return line.front().isSpace() || kLabelledLine.match(line).hasMatch();
}

ConnectAttemptError errorFromLines(const QStringList& lines) {
    ConnectAttemptError error;
    QString description = lines.join(u' ');
    const QRegularExpressionMatch state = kSqlState.match(description);
    if (state.hasMatch()) {
        error.sqlState = state.captured(1);
        description.remove(state.capturedStart(1), state.capturedLength(1) + 2);
    }
    error.description = description;
    return error;
}

QString joinedDescriptions(const QList<ConnectAttemptError>& attempts) {
    QStringList descriptions;
    for (const ConnectAttemptError& attempt : attempts) {
        descriptions.append(attempt.description);
    }
    return descriptions.join(u'\n');
}

}  // namespace

ConnectFailure::ConnectFailure(bool reached, QString state, QString text)
    : ConnectFailure(DbError::kindOf(state), reached, state, std::move(text)) {}

ConnectFailure::ConnectFailure(DbError::Kind failureKind, bool reached, QString state, QString text)
    : kind(failureKind),
      serverReached(reached),
      sqlState(state.isEmpty() ? DbError::sqlStateOf(failureKind) : std::move(state)),
      description(std::move(text)) {}

QList<ConnectAttemptError> splitConnectionMessage(const QString& message) {
    QList<QStringList> groups;
    for (const QString& line : message.split(u'\n')) {
        if (line.trimmed().isEmpty() || kLocationLine.match(line).hasMatch()) {
            continue;
        }
        if (groups.isEmpty() || !continuesError(line)) {
            groups.append(QStringList());
        }
        groups.last().append(line.trimmed());
    }
    QList<ConnectAttemptError> errors;
    for (const QStringList& lines : groups) {
        errors.append(errorFromLines(lines));
    }
    return errors;
}

ConnectFailure classifyConnectFailure(const QString& libpqMessage, bool passwordNeeded,
                                      bool timedOut) {
    const QList<ConnectAttemptError> attempts = splitConnectionMessage(libpqMessage);
    const QRegularExpressionMatch answer = kSqlState.match(libpqMessage);
    if (answer.hasMatch()) {
        ConnectFailure failure(true, answer.captured(1), answer.captured(2).trimmed());
        failure.attempts = attempts;
        return failure;
    }
    // A server that wants a password has answered, even though it has sent no error.
    const DbError::Kind kind = passwordNeeded ? DbError::Kind::PasswordMissing
                               : timedOut     ? DbError::Kind::NoAnswer
                                              : DbError::Kind::ServerUnreachable;
    ConnectFailure failure(kind, passwordNeeded, QString(), joinedDescriptions(attempts));
    failure.attempts = attempts;
    return failure;
}

}  // namespace zk
