#pragma once

#include <QString>
#include <stdexcept>

namespace zk {

// A database failure as the forms see it: what kind it is decides the message the operator gets.
class DbError : public std::runtime_error {
public:
    enum class Kind {
        PermissionDenied,  // 42501: the login's group does not hold the right
        Timeout,           // 57014: the statement time-out ended the call
        ConnectionLost,    // class 08 and server shutdowns: the connection is gone
        NotConnected,      // no connection was open
        InvalidValue,      // class 22: a value the database will not take
        Other,
    };

    DbError(Kind kind, QString sqlState, QString message)
        : std::runtime_error(message.toStdString()),
          kind_(kind),
          sqlState_(std::move(sqlState)),
          message_(std::move(message)) {}

    Kind kind() const { return kind_; }
    const QString& sqlState() const { return sqlState_; }
    const QString& message() const { return message_; }

    static Kind kindOf(const QString& sqlState);

private:
    Kind kind_;
    QString sqlState_;
    QString message_;
};

inline DbError::Kind DbError::kindOf(const QString& sqlState) {
    if (sqlState == QLatin1String("42501")) {
        return Kind::PermissionDenied;
    }
    if (sqlState == QLatin1String("57014")) {
        return Kind::Timeout;
    }
    if (sqlState.startsWith(QLatin1String("08")) || sqlState.startsWith(QLatin1String("57P"))) {
        return Kind::ConnectionLost;
    }
    if (sqlState.startsWith(QLatin1String("22"))) {
        return Kind::InvalidValue;
    }
    return Kind::Other;
}

}  // namespace zk
