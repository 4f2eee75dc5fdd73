/*
 * Maps each DbError::Kind to a language key, turns that key into the operator's text through
 * Translate, and dbErrorText appends the server's own message on a second line when there is one.
 */
#include "gateway/DbErrorText.h"

#include "lang/ZKlangutils.h"

namespace zk {

// One case per kind, each returning a string literal, so the pointer stays valid for the program's
// life.
const char* dbErrorKey(DbError::Kind kind) {
    switch (kind) {
        case DbError::Kind::Other:
            return "ErrDbFailure";
        case DbError::Kind::PermissionDenied:
            return "ErrDbPermission";
        case DbError::Kind::Timeout:
            return "ErrDbTimeout";
        case DbError::Kind::ConnectionLost:
            return "ErrDbConnectionLost";
        case DbError::Kind::NotConnected:
            return "ErrDbNotConnected";
        case DbError::Kind::InvalidValue:
            return "ErrDbInvalidValue";
        case DbError::Kind::MissingValue:
            return "ErrDbMissingValue";
        case DbError::Kind::NotFound:
            return "ErrDbNotFound";
        case DbError::Kind::WrongState:
            return "ErrDbWrongState";
        case DbError::Kind::InUse:
            return "ErrDbInUse";
        case DbError::Kind::Duplicate:
            return "ErrDbDuplicate";
        case DbError::Kind::Integrity:
            return "ErrDbIntegrity";
        case DbError::Kind::BalanceTooLow:
            return "ErrDbBalanceTooLow";
        case DbError::Kind::MomentOffClock:
            return "ErrDbMomentOffClock";
        case DbError::Kind::ShiftClosed:
            return "ErrDbShiftClosed";
        case DbError::Kind::OffTariff:
            return "ErrDbOffTariff";
        case DbError::Kind::ChangedMeanwhile:
            return "ErrDbChangedMeanwhile";
        case DbError::Kind::TooManyTries:
            return "ErrDbTooManyTries";
        case DbError::Kind::Conflict:
            return "ErrDbConflict";
        case DbError::Kind::ServerResources:
            return "ErrDbServerResources";
        case DbError::Kind::ServerStarting:
            return "ErrDbServerStarting";
        case DbError::Kind::SchemaMismatch:
            return "ErrDbSchemaMismatch";
        case DbError::Kind::WrongPassword:
            return "ErrDbWrongPassword";
        case DbError::Kind::LoginRefused:
            return "ErrDbLoginRefused";
        case DbError::Kind::UnknownDatabase:
            return "ErrDbUnknownDatabase";
        case DbError::Kind::PasswordMissing:
            return "ErrDbPasswordMissing";
        case DbError::Kind::ServerUnreachable:
            // This key does not follow the ErrDb naming of the others; Translate looks it up
            // exactly as written, so renaming it changes which text appears.
            return "ErrSQLServerNotExist";
        case DbError::Kind::NoAnswer:
            return "ErrDbNoAnswer";
        case DbError::Kind::BadAddress:
            return "ErrDbBadAddress";
    }
    // Reached only for a value that matches no listed kind, such as an integer cast to the enum;
    // it gets the generic failure text.
    return "ErrDbFailure";
}

QString dbErrorExplanation(DbError::Kind kind) {
    // Every call translates again, so the text follows the language current at the time of the
    // call.
    return Translate(dbErrorKey(kind));
}

QString dbErrorText(const DbError& error) {
    const QString explanation = dbErrorExplanation(error.kind());
    // For a Timeout with the message "canceling statement" the result is the translated
    // explanation, a newline, then that message; with an empty message it is the explanation
    // alone, with no trailing newline.
    return error.message().isEmpty() ? explanation : explanation + u'\n' + error.message();
}

}  // namespace zk
