#pragma once

#include <QString>
#include <stdexcept>

namespace zk {

// A database failure: its kind decides what the operator is told, its SQLSTATE and the server's
// words say exactly what happened. Every error carries a SQLSTATE; failures that the client
// finds itself carry the standard state of their kind.
class DbError : public std::runtime_error {
public:
    enum class Kind {
        Other,              // anything not named below
        PermissionDenied,   // 42501: not a club login, or the right is not held
        Timeout,            // 57014: the statement time-out ended the call
        ConnectionLost,     // class 08 and server shutdowns: the connection is gone
        NotConnected,       // 08003: no connection was open
        InvalidValue,       // class 22: a value the database will not take
        MissingValue,       // 22004: a required value was NULL
        NotFound,           // P0002 and 02000: the row is not (or no longer) there
        WrongState,         // 55000: stopped, no longer current, switched off, blocked
        InUse,              // 55006: removed while in use
        Duplicate,          // 23505, 42710: the name or number is taken
        Integrity,          // the rest of class 23: a link between rows would break
        BalanceTooLow,      // ZK001: the account would fall below its limit
        MomentOffClock,     // ZK002: a moment too far from the database's own clock
        ShiftClosed,        // ZK003: money dated before the last close of a shift
        OffTariff,          // ZK004: a price, stop or cost that the tariff does not give
        ChangedMeanwhile,   // ZK005: what the desk showed changed since it read it
        TooManyTries,       // ZK006: too many failed customer logons of a name a minute
        Conflict,           // 40001, 40P01: a concurrent change; trying again helps
        ServerResources,    // class 53: connections, memory or disk ran out
        ServerStarting,     // 57P03: the server is starting or stopping
        SchemaMismatch,     // the rest of class 42: the database is not what we expect
        WrongPassword,      // 28P01
        LoginRefused,       // 28000: the login may not connect
        UnknownDatabase,    // 3D000
        PasswordMissing,    // the server wants a password and none was given
        ServerUnreachable,  // no database server answered at that address
        NoAnswer,           // the server did not answer within the connect time-out
        BadAddress,         // the server text names no address
    };
    static constexpr int kKindCount = int(Kind::BadAddress) + 1;

    // The kind follows from the SQLSTATE.
    DbError(QString sqlState, QString message, QString detail = QString());
    // An empty SQLSTATE becomes the standard one of the kind.
    DbError(Kind kind, QString sqlState, QString message, QString detail = QString());

    Kind kind() const { return kind_; }
    // The database refused because what the desk read changed or went since (ChangedMeanwhile,
    // or NotFound for a row that is no longer there): the desk reads it anew and shows it.
    bool changedSinceRead() const {
        return kind_ == Kind::ChangedMeanwhile || kind_ == Kind::NotFound;
    }
    const QString& sqlState() const { return sqlState_; }
    const QString& message() const { return message_; }  // the server's primary message
    const QString& detail() const { return detail_; }    // its detail, hint and context lines

    static Kind kindOf(const QString& sqlState);
    static QString sqlStateOf(Kind kind);  // the state a client-side failure of this kind carries

private:
    Kind kind_;
    QString sqlState_;
    QString message_;
    QString detail_;
};

}  // namespace zk
