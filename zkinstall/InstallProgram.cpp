/*
 * Runs the installer from start to end and maps the outcome to an exit code. install builds the
 * connection settings from the arguments and the environment, sets up the cipher and reads the
 * whole script before connecting. It then opens or creates the database and hands the parsed
 * script to installScript. runInstall prints any InstallError or DbError to stderr and returns its
 * exit code; other exception types are not caught here.
 */
#include "zkinstall/InstallProgram.h"

#include "db/DbConnection.h"
#include "zkinstall/InstallArguments.h"
#include "zkinstall/InstallDatabase.h"
#include "zkinstall/InstallError.h"
#include "zkinstall/ScriptCipher.h"
#include "zkinstall/ScriptInstall.h"
#include "zkinstall/ScriptKey.h"
#include "zkinstall/ScriptReader.h"
#include "zkinstall/ScriptRunner.h"

#include <QFile>
#include <cstdio>

namespace zk::install {
namespace {

void printMessage(const QString& message) {
    std::fputs(message.toLocal8Bit().append('\n').constData(), stderr);
}

void printNotice(const QString& notice) {
    // Written as given, with no newline added.
    std::fputs(notice.toLocal8Bit().constData(), stderr);
}

void openScript(QFile& script) {
    // Read-only, so that a mistyped path is reported instead of leaving an empty file behind.
    if (!script.open(QIODevice::ReadOnly)) {
        throw InstallError(QStringLiteral("Cannot open the script \"%1\": %2")
                               .arg(script.fileName(), script.errorString()));
    }
}

void install(const QStringList& commandLineArguments, const QProcessEnvironment& environment) {
    // The words are taken from the command line as one text, as set-up tools that pass the
    // whole line in a single argument expect.
    const InstallArguments arguments =
        parseInstallArguments(splitCommandLine(commandLineArguments.join(u' ')));
    // Any non-empty value, "0" included, turns verbose output on.
    const bool verbose = !environment.value(QStringLiteral("ZK_INSTALL_VERBOSE")).isEmpty();
    ConnectionSettings settings;
    settings.server = installServerAddress(arguments.server, environment);
    settings.database = installDatabaseName(environment);
    settings.user = arguments.user;
    settings.password = arguments.password;
    settings.applicationName = QStringLiteral("zkinstall");
    // A malformed key setting or a wrong key size fails here, before the script file is opened.
    const ScriptCipher cipher(scriptKeyFromEnvironment(environment));
    QFile scriptFile(arguments.scriptPath);
    openScript(scriptFile);
    ScriptReader reader(scriptFile, cipher);
    // The whole script is read and deciphered before any connection is made, so a wrong key or a
    // damaged file leaves the database untouched.
    const ScriptParts script = readScriptParts(reader);

    DbConnection connection;
    // Without verbose output, notices go to a handler that drops them.
    connection.setNoticeHandler(verbose ? DbConnection::NoticeHandler(printNotice)
                                        : [](const QString&) {});
    openInstallDatabase(connection, settings);
    if (verbose) {
        printMessage(
            QStringLiteral("Connected to database \"%1\" on %2:%3 as \"%4\".")
                .arg(settings.database, settings.server.host, settings.server.port, settings.user));
    }
    BatchRunner runner(connection, verbose ? ProgressReport(printMessage) : ProgressReport());
    installScript(script, connection, runner);
}

}  // namespace

int runInstall(const QStringList& arguments, const QProcessEnvironment& environment) {
    try {
        install(arguments, environment);
    } catch (const InstallError& error) {
        printMessage(error.message());
        return error.exitCode();
    } catch (const DbError& error) {
        printMessage(
            QStringLiteral("The database refused: %1: %2").arg(error.sqlState(), error.message()));
        return kExitFailure;
    }
    return 0;
}

}  // namespace zk::install
