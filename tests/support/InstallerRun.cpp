/*
 * Runs the built zkinstall as a child process and prepares its input for tests. runInstaller
 * strips the script-key and verbose variables from the inherited environment, so the built-in key
 * is used and the run stays quiet, and it names the database through ZK_DATABASE. It returns the
 * exit code and whatever was written to stderr.
 */
#include "support/InstallerRun.h"

#include "zkinstall/ScriptCipher.h"
#include "zkinstall/ScriptFile.h"
#include "zkinstall/ScriptKey.h"

#include <QFile>
#include <QProcess>

namespace zk::test {

InstallerRun runInstaller(const QStringList& words, const QString& database) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"ZK_SCRIPT_KEY", "ZK_SCRIPT_KEY_FILE", "ZK_INSTALL_VERBOSE"}) {
        environment.remove(QString::fromLatin1(name));
    }
    environment.insert(QStringLiteral("ZK_DATABASE"), database);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(qEnvironmentVariable("ZK_STAGE_DIR") + QStringLiteral("/zkinstall"), words);
    InstallerRun run;
    // Waits at most two minutes; the exit code is kept only when the process ended by itself, so a
    // timeout, a failed start or a crash leaves it at -1.
    if (process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit) {
        run.exitCode = process.exitCode();
    } else {
        process.kill();
        // After the kill, the wait reaps the process before its stderr is read.
        process.waitForFinished();
    }
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString writeInstallScript(const QString& path, const QByteArray& plainText) {
    QFile file(path);
    // If the file cannot be opened, nothing is written, yet the path is still returned.
    if (file.open(QIODevice::WriteOnly)) {
        file.write(
            install::encipherScript(plainText, install::ScriptCipher(install::builtInScriptKey())));
    }
    return path;
}

QString clusterSocketServer() {
    return qEnvironmentVariable("ZK_TEST_PGHOST") + u':' + qEnvironmentVariable("ZK_TEST_PGPORT");
}

}  // namespace zk::test
