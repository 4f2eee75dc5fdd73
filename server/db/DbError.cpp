/*
 * Maps PostgreSQL SQLSTATE codes to DbError kinds and back. kindOf tries the exact codes first,
 * then the class prefixes in table order, and falls back to Other. sqlStateOf gives a failure the
 * client found itself a state: from its switch, else the first exact code of the kind, else XX000.
 * The state-only constructor derives the kind and delegates to the kind constructor, which fills
 * an empty state.
 */
#include "db/DbError.h"

namespace zk {
namespace {

// One table row: a full SQLSTATE or a class prefix, and the kind it maps to.
struct StateKind {
    const char* state;
    DbError::Kind kind;
};

// Exact states first; a state not listed here falls to its class below.
constexpr StateKind kExactStates[] = {
    {"42501", DbError::Kind::PermissionDenied},
    {"57014", DbError::Kind::Timeout},
    {"22004", DbError::Kind::MissingValue},
    {"P0002", DbError::Kind::NotFound},
    {"02000", DbError::Kind::NotFound},
    {"55000", DbError::Kind::WrongState},
    {"55006", DbError::Kind::InUse},
    {"23505", DbError::Kind::Duplicate},
    {"42710", DbError::Kind::Duplicate},
    {"ZK001", DbError::Kind::BalanceTooLow},
    {"ZK002", DbError::Kind::MomentOffClock},
    {"ZK003", DbError::Kind::ShiftClosed},
    {"ZK004", DbError::Kind::OffTariff},
    {"ZK005", DbError::Kind::ChangedMeanwhile},
    {"ZK006", DbError::Kind::TooManyTries},
    {"40001", DbError::Kind::Conflict},
    {"40P01", DbError::Kind::Conflict},
    {"57P03", DbError::Kind::ServerStarting},
    {"28P01", DbError::Kind::WrongPassword},
    {"28000", DbError::Kind::LoginRefused},
    {"3D000", DbError::Kind::UnknownDatabase},
};

// Matched by prefix only after no exact code matched, so 23505 stays Duplicate while 23503 becomes
// Integrity, and 57P03 stays ServerStarting rather than ConnectionLost.
constexpr StateKind kStateClasses[] = {
    {"08", DbError::Kind::ConnectionLost},  {"57P", DbError::Kind::ConnectionLost},
    {"22", DbError::Kind::InvalidValue},    {"23", DbError::Kind::Integrity},
    {"53", DbError::Kind::ServerResources}, {"42", DbError::Kind::SchemaMismatch},
};

}  // namespace

DbError::DbError(QString sqlState, QString message, QString detail)
    : DbError(kindOf(sqlState), sqlState, std::move(message), std::move(detail)) {}

// what() gets the message as std::string; a non-empty sqlState is kept as given.
DbError::DbError(Kind kind, QString sqlState, QString message, QString detail)
    : std::runtime_error(message.toStdString()),
      kind_(kind),
      sqlState_(sqlState.isEmpty() ? sqlStateOf(kind) : std::move(sqlState)),
      message_(std::move(message)),
      detail_(std::move(detail)) {}

// Exact codes win: 42501 is PermissionDenied though its class 42 would give SchemaMismatch. An
// empty or unlisted state gives Other.
DbError::Kind DbError::kindOf(const QString& sqlState) {
    for (const StateKind& exact : kExactStates) {
        if (sqlState == QLatin1String(exact.state)) {
            return exact.kind;
        }
    }
    for (const StateKind& stateClass : kStateClasses) {
        if (sqlState.startsWith(QLatin1String(stateClass.state))) {
            return stateClass.kind;
        }
    }
    return Kind::Other;
}

QString DbError::sqlStateOf(Kind kind) {
    switch (kind) {
        case Kind::NotConnected:
            return QStringLiteral("08003");  // connection_does_not_exist
        case Kind::ConnectionLost:
            return QStringLiteral("08006");  // connection_failure
        case Kind::ServerUnreachable:
        case Kind::NoAnswer:
        case Kind::BadAddress:
            return QStringLiteral("08001");  // unable to establish the connection
        case Kind::PasswordMissing:
            return QStringLiteral("28000");  // the login may not connect as it stands
        case Kind::InvalidValue:
            return QStringLiteral("22000");
        case Kind::Integrity:
            return QStringLiteral("23000");
        case Kind::ServerResources:
            return QStringLiteral("53000");
        case Kind::SchemaMismatch:
            return QStringLiteral("42000");
        default:
            break;
    }
    // Takes the first entry of the kind, so NotFound gives P0002 rather than 02000, and Conflict
    // gives 40001.
    for (const StateKind& exact : kExactStates) {
        if (exact.kind == kind) {
            return QLatin1String(exact.state);
        }
    }
    return QStringLiteral("XX000");  // internal_error: the client could not tell more
}

}  // namespace zk
