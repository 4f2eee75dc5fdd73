#include "InstallProgram.h"

#include "InstallArguments.h"
#include "InstallDatabase.h"
#include "InstallError.h"
#include "ScriptCipher.h"
#include "ScriptKey.h"
#include "ScriptReader.h"
#include "ScriptRunner.h"

#include <QFile>
#include <cstdio>

namespace zk::install {
namespace {

void printMessage(const QString& message) {
    std::fputs(message.toLocal8Bit().append('\n').constData(), stderr);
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
    const bool verbose = !environment.value(QStringLiteral("ZK_INSTALL_VERBOSE")).isEmpty();
    const ConnectionSettings settings{parseServerAddress(arguments.server, environment),
                                      installDatabaseName(environment), arguments.user,
                                      arguments.password, verbose};
    const ScriptCipher cipher(scriptKeyFromEnvironment(environment));
    QFile script(arguments.scriptPath);
    openScript(script);

    DatabaseConnection connection = openInstallDatabase(settings);
    if (verbose) {
        printMessage(
            QStringLiteral("Connected to database \"%1\" on %2:%3 as \"%4\".")
                .arg(settings.database, settings.server.host, settings.server.port, settings.user));
    }
    ScriptReader reader(script, cipher);
    runScript(reader, connection, verbose ? ProgressReport(printMessage) : ProgressReport());
}

}  // namespace

int runInstall(const QStringList& arguments, const QProcessEnvironment& environment) {
    try {
        install(arguments, environment);
    } catch (const InstallError& error) {
        printMessage(error.message());
        return error.exitCode();
    }
    return 0;
}

}  // namespace zk::install
