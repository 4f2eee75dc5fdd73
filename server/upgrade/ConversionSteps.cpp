/*
 * Holds the known database conversions, each an ordered list of SQL statements, and runs one of
 * them through a gateway. The only listed step goes from 3.5 to 3.6: it drops and recreates two
 * functions, grants them to three roles and records the new version in the registry.
 * findConversion matches only a direct from/to pair, so no chain of steps is ever built.
 */
#include "upgrade/ConversionSteps.h"

#include "gateway/Gateway.h"

namespace zk {
namespace {

// Joins the lines with CRLF and ends with one as well: {"a", "b"} gives "a\r\nb\r\n".
QString joinLines(const QStringList& lines) {
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// These roles are granted execute on each recreated function.
const QString kGroups = QStringLiteral("zk_staff, zk_technical, zk_management");

// Each function is dropped first if present, because CREATE FUNCTION without OR REPLACE fails when
// a function with the same signature already exists.
ConversionStep step35to36() {
    // Runs with its owner's rights and a fixed search path. It lists one computer's hardware
    // history, matched by the computer's number, skips empty values and puts the oldest first.
    const QString hardwareSelect = joinLines({
        QStringLiteral("CREATE FUNCTION \"HardwareSelect\"(\"idComputers\" integer, \"histored\" "
                       "integer DEFAULT 1)"),
        QStringLiteral("RETURNS TABLE (id integer, number integer, name text, hw_value text,"),
        QStringLiteral("               moment timestamp, comment text, operator text)"),
        QStringLiteral(
            "LANGUAGE sql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$"),
        QStringLiteral(
            "select hw.id, c.number, hwt.name, hw.hw_value, hw.moment, hw.comment, u.name"),
        QStringLiteral("from hardwarehistory as hw"),
        QStringLiteral("inner join hardwaretype as hwt on hw.idhardwaretype = hwt.id"),
        QStringLiteral("inner join computers as c on hw.idcomputers = c.id"),
        QStringLiteral("inner join users as u on hw.operator = u.id"),
        QStringLiteral("-- conditions"),
        QStringLiteral("where c.number = \"idComputers\" and hw.hw_value <> ''"),
        QStringLiteral("order by hw.moment"),
        QStringLiteral("$$"),
    });
    // Finds the calling login's undeleted user. Only if the session exists does it replace the
    // session's traffic, add to its printed count (3 stored plus 2 passed gives 5), record that
    // user as operator and set the stop time of the given sessionsadd row.
    const QString sessionsUpdate = joinLines({
        QStringLiteral("CREATE FUNCTION \"SessionsUpdate\"(\"idSessions\" integer, \"traffic\" "
                       "integer, \"printed\" integer,"),
        QStringLiteral(
            "                                 \"idSessionsAdd\" integer, \"newstop\" timestamp)"),
        QStringLiteral("RETURNS void LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, "
                       "pg_temp AS $$"),
        QStringLiteral("declare idMe integer;"),
        QStringLiteral("begin"),
        QStringLiteral(
            "  select u.id into idMe from users u where u.name = session_user and u.isdelete = 0;"),
        QStringLiteral("  if exists (select * from sessions s where s.id = \"idSessions\") then"),
        QStringLiteral("    update sessions s set traffic = \"SessionsUpdate\".traffic,"),
        QStringLiteral("      printed = s.printed + \"SessionsUpdate\".printed, operator = idMe "
                       "where s.id = \"idSessions\";"),
        QStringLiteral(
            "    update sessionsadd a set stop = \"newstop\" where a.id = \"idSessionsAdd\";"),
        QStringLiteral("  end if;"),
        QStringLiteral("end"),
        QStringLiteral("$$"),
    });
    // The version is written last, so a failing earlier statement leaves BaseVersion at 3.5.
    return ConversionStep{
        QStringLiteral("3.5"),
        QStringLiteral("3.6"),
        {
            QStringLiteral("DROP FUNCTION IF EXISTS \"HardwareSelect\"(integer, integer)"),
            QStringLiteral("DROP FUNCTION IF EXISTS \"SessionsUpdate\"(integer, integer, integer, "
                           "integer, timestamp)"),
            hardwareSelect,
            QStringLiteral("GRANT EXECUTE ON FUNCTION \"HardwareSelect\"(integer, integer) TO ") +
                kGroups,
            sessionsUpdate,
            QStringLiteral("GRANT EXECUTE ON FUNCTION \"SessionsUpdate\"(integer, integer, "
                           "integer, integer, timestamp) TO ") +
                kGroups,
            QStringLiteral("UPDATE registry SET value = '3.6' WHERE key = 'BaseVersion'"),
        },
    };
}

}  // namespace

const QVector<ConversionStep>& conversionSteps() {
    // Built once, on the first call.
    static const QVector<ConversionStep> steps = {step35to36()};
    return steps;
}

const ConversionStep* findConversion(const QString& found, const QString& target) {
    for (const ConversionStep& step : conversionSteps()) {
        if (step.from == found && step.to == target) {
            // Points into the static list, so the pointer stays valid for the rest of the program.
            return &step;
        }
    }
    return nullptr;
}

void runConversion(Gateway& gateway, const ConversionStep& step) {
    for (const QString& statement : step.statements) {
        gateway.ExecText(statement);
    }
}

}  // namespace zk
