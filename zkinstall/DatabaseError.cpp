/*
 * Turns libpq's text about a failed connection into a list of DatabaseError values, and that list
 * back into the set-up log text. splitConnectionMessage drops blank and server-location lines and
 * groups each error's first line with its indented or labelled follow-up lines. errorFromLines
 * then joins each group and takes the SQLSTATE out of it. ConnectionFailed keeps the resulting
 * list, builds its message with connectionFailureText, and answers whether any error carries a
 * given SQLSTATE.
 */
#include "DatabaseError.h"

#include <QRegularExpression>
#include <algorithm>

namespace zk::install {
namespace {

// libpq's verbose form puts the SQLSTATE after the severity: "FATAL:  3D000: database ...".
const QRegularExpression kSqlState(QStringLiteral(":  ([0-9A-Z]{5}): "));
// Detail, hint and location lines read "LABEL:  text", the label in the client's language.
const QRegularExpression kLabelledLine(QStringLiteral("^\\S+:  "));
// The server's source position is of no use to the person installing.
const QRegularExpression kLocationLine(QStringLiteral("^\\S+:  \\S+, \\S+:\\d+$"));

// Callers pass only non-empty lines, since front() needs a character; blank lines are dropped
// before this is reached.
bool continuesError(const QString& line) {
    return line.front().isSpace() || kLabelledLine.match(line).hasMatch();
}

DatabaseError errorFromLines(const QStringList& lines) {
    DatabaseError error;
    QString description = lines.join(u' ');
    const QRegularExpressionMatch state = kSqlState.match(description);
    if (state.hasMatch()) {
        error.sqlState = state.captured(1);
        // Removes the code together with the colon and blank after it: "FATAL:  3D000: database
        // ..." becomes "FATAL:  database ...", and the severity's own colon stays.
        description.remove(state.capturedStart(1), state.capturedLength(1) + 2);
    }
    error.description = description;
    return error;
}

}  // namespace

ConnectionFailed::ConnectionFailed(const QList<DatabaseError>& errors)
    : InstallError(connectionFailureText(errors)), errors_(errors) {}

bool ConnectionFailed::hasSqlState(const QString& sqlState) const {
    return std::any_of(errors_.begin(), errors_.end(),
                       [&](const DatabaseError& error) { return error.sqlState == sqlState; });
}

QList<DatabaseError> splitConnectionMessage(const QString& message) {
    QList<QStringList> groups;
    for (const QString& line : message.split(u'\n')) {
        if (line.trimmed().isEmpty() || kLocationLine.match(line).hasMatch()) {
            continue;
        }
        // A line that is neither indented nor labelled opens a new error. A continuation line at
        // the very start also opens one, so groups.last() always exists.
        if (groups.isEmpty() || !continuesError(line)) {
            groups.append(QStringList());
        }
        groups.last().append(line.trimmed());
    }
    QList<DatabaseError> errors;
    for (const QStringList& lines : groups) {
        errors.append(errorFromLines(lines));
    }
    return errors;
}

QString connectionFailureText(const QList<DatabaseError>& errors) {
    QString text = QStringLiteral("Ошибка при подключении:");
    for (const DatabaseError& error : errors) {
        // Native error is always written as 0, since libpq has none; an error without SQLSTATE
        // leaves that field empty.
        text += QStringLiteral("\nDescription: ") + error.description +
                QStringLiteral("\nNative error: 0") + QStringLiteral("\nSQL State: ") +
                error.sqlState;
    }
    return text;
}

}  // namespace zk::install
