/*
 * Brings a database to the state an install script describes. For a marked script, installScript
 * takes a session advisory lock and reads whether the club and upgradesteps tables exist and which
 * steps are recorded. It refuses a database the script does not match, then installs the baseline
 * if needed, applies missing steps in script order and re-creates the functions. Each of those
 * parts runs through inTransaction, which either commits it or rolls it back and throws an
 * InstallError naming the part. An unmarked script has its batches run in order.
 */
#include "zkinstall/ScriptInstall.h"

#include "db/DbConnection.h"
#include "zkinstall/InstallError.h"
#include "zkinstall/ScriptRunner.h"

#include <QMap>

namespace zk::install {
namespace {

// Two installers on one database wait for each other instead of applying a step twice.
constexpr QByteArrayView kTakeInstallLock("SELECT pg_advisory_lock(8030880921826419827)");
// SET LOCAL lasts only until the current transaction ends, so each part issues it again after its
// BEGIN.
constexpr QByteArrayView kOwnerRole("SET LOCAL ROLE zk_owner");

// What readState found before any change: whether a club is installed, and which steps were
// recorded, by name with their checksums.
struct DatabaseState {
    bool holdsClub = false;
    QMap<QString, QByteArray> appliedSteps;  // name and checksum
};

DatabaseState readState(DbConnection& connection) {
    // to_regclass gives null for a missing table, so each column is true exactly when that table
    // exists; the text form of a true boolean is "t".
    const DbRows tables = connection.query(
        QStringLiteral("SELECT to_regclass('public.registry') IS NOT NULL AS club, "
                       "to_regclass('public.upgradesteps') IS NOT NULL AS steps"));
    DatabaseState state;
    state.holdsClub = tables.text(0, QStringLiteral("club")) == u't';
    // A registry table alone is not taken as a club; without a BaseVersion row the installer stops
    // instead of building on it.
    if (state.holdsClub &&
        connection.query(QStringLiteral("SELECT 1 FROM registry WHERE key = 'BaseVersion'"))
            .isEmpty()) {
        throw InstallError(
            QStringLiteral("The database has a registry table without BaseVersion: it is no "
                           "club database, and this installer leaves it alone."));
    }
    // A club database from before the steps were recorded has none of them.
    if (tables.text(0, QStringLiteral("steps")) == u't') {
        const DbRows steps =
            connection.query(QStringLiteral("SELECT name, checksum FROM upgradesteps"));
        for (int row = 0; row < steps.rowCount(); ++row) {
            // Checksums are kept as Latin-1 bytes so they compare directly with
            // ScriptPart::checksum.
            state.appliedSteps.insert(steps.text(row, QStringLiteral("name")),
                                      steps.text(row, QStringLiteral("checksum")).toLatin1());
        }
    }
    return state;
}

// Applying a script to a database it does not describe would lose what the database has: the
// functions of an older program, say, would replace newer ones.
void checkAppliedSteps(const ScriptParts& script, const DatabaseState& state) {
    // Runs before any change, so a mismatch stops the install with the database untouched.
    for (auto applied = state.appliedSteps.begin(); applied != state.appliedSteps.end();
         ++applied) {
        const auto inScript =
            std::find_if(script.parts.begin(), script.parts.end(), [&](const ScriptPart& part) {
                // Only upgrade steps count; a baseline or functions part with the same name does
                // not match.
                return part.kind == ScriptPart::Kind::Step && part.name == applied.key();
            });
        if (inScript == script.parts.end()) {
            throw InstallError(
                QStringLiteral("The database has upgrade step %1, which this install script does "
                               "not hold: the database is newer than the script. Use the install "
                               "script of the newest program.")
                    .arg(applied.key()));
        }
        if (inScript->checksum != applied.value()) {
            throw InstallError(
                QStringLiteral("Upgrade step %1 in this install script differs from the one "
                               "applied to the database: an applied step must never change.")
                    .arg(applied.key()));
        }
    }
}

// A failed ROLLBACK changes nothing: the server ends a transaction that cannot go on when its
// connection ends, and the error that led here is the one to tell.
void rollBack(DbConnection& connection) {
    try {
        connection.execute("ROLLBACK");
    } catch (const DbError&) {
    }
}

// Runs work between BEGIN and COMMIT. An InstallError or DbError from BEGIN, the work or COMMIT is
// turned into text, with a DbError prefixed by its SQLSTATE. The transaction is then rolled back
// and one InstallError naming what and carrying that text is thrown. Other exception types are not
// caught.
template <class Work>
void inTransaction(DbConnection& connection, const QString& what, Work work) {
    QString failure;
    try {
        connection.execute("BEGIN");
        work();
        connection.execute("COMMIT");
        return;
    } catch (const InstallError& error) {
        failure = error.message();
    } catch (const DbError& error) {
        failure = error.sqlState() + QStringLiteral(": ") + error.message();
    }
    // Reached only on failure, since success returns from inside the try; the ROLLBACK is sent
    // even when BEGIN itself failed.
    rollBack(connection);
    throw InstallError(
        QStringLiteral("%1 failed and was undone; the database is as it was before it.\n%2")
            .arg(what, failure));
}

const ScriptPart* partOf(const ScriptParts& script, ScriptPart::Kind kind) {
    const auto part = std::find_if(script.parts.begin(), script.parts.end(),
                                   [&](const ScriptPart& p) { return p.kind == kind; });
    // Returns the first part of that kind, or nullptr when the script has none.
    return part == script.parts.end() ? nullptr : &*part;
}

void installBaseline(const ScriptParts& script, DbConnection& connection, BatchRunner& runner) {
    const ScriptPart* baseline = partOf(script, ScriptPart::Kind::Baseline);
    if (!baseline) {
        throw InstallError(QStringLiteral(
            "The database holds no club yet, and the install script has no baseline to install."));
    }
    runner.report(QStringLiteral("Installing the baseline."));
    // The baseline's batches run as given; unlike steps and functions, no owner role is set first.
    inTransaction(connection, QStringLiteral("Installing the baseline"),
                  [&] { runner.run(baseline->batches); });
    // The baseline leaves the session as zk_owner; each part after it sets its own role.
    connection.execute("RESET ROLE");
}

void applyStep(const ScriptPart& step, DbConnection& connection, BatchRunner& runner) {
    runner.report(QStringLiteral("Applying upgrade step %1.").arg(step.name));
    inTransaction(connection, QStringLiteral("Upgrade step %1").arg(step.name), [&] {
        // The role is set inside the transaction so that SET LOCAL applies to this step's batches.
        connection.execute(kOwnerRole.toByteArray());
        runner.run(step.batches);
        // Recorded in the same transaction as the step's batches, so a step is either applied and
        // recorded or neither.
        connection.query(
            QStringLiteral("INSERT INTO upgradesteps (name, checksum) VALUES ($1, $2)"),
            {step.name.toUtf8(), step.checksum});
    });
}

void recreateFunctions(const ScriptPart& functions, DbConnection& connection, BatchRunner& runner) {
    runner.report(QStringLiteral("Re-creating the functions."));
    inTransaction(connection, QStringLiteral("Re-creating the functions"), [&] {
        connection.execute(kOwnerRole.toByteArray());
        runner.run(functions.batches);
    });
}

}  // namespace

void installScript(const ScriptParts& script, DbConnection& connection, BatchRunner& runner) {
    if (isMarkedScript(script)) {
        connection.execute(kTakeInstallLock.toByteArray());
        // Read while holding the lock, so a second installer sees the steps the first one
        // recorded.
        const DatabaseState state = readState(connection);
        checkAppliedSteps(script, state);
        if (!state.holdsClub) {
            installBaseline(script, connection, runner);
        }
        for (const ScriptPart& part : script.parts) {
            // state was read before the baseline, so after a fresh baseline every step in the
            // script is applied, in script order.
            if (part.kind == ScriptPart::Kind::Step && !state.appliedSteps.contains(part.name)) {
                applyStep(part, connection, runner);
            }
        }
        if (const ScriptPart* functions = partOf(script, ScriptPart::Kind::Functions)) {
            recreateFunctions(*functions, connection, runner);
        }
    } else {
        // No lock, state check or transaction: each batch takes effect as the runner sends it.
        for (const ScriptPart& part : script.parts) {
            runner.run(part.batches);
        }
    }
    // Reported for marked and unmarked scripts alike, after everything else has run.
    if (script.unfinishedBatch) {
        runner.report(QStringLiteral("Lines after the last GO were not run."));
    }
}

}  // namespace zk::install
