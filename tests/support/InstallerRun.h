#pragma once

#include <QString>
#include <QStringList>

namespace zk::test {

// What a run of the built installer left: its exit code (-1 when it did not end by itself) and
// what it wrote to stderr.
struct InstallerRun {
    int exitCode = -1;
    QString errors;
};

// Runs zkinstall from the stage folder with these command-line words against the database named,
// with the built-in script key and without the verbose report.
InstallerRun runInstaller(const QStringList& words, const QString& database);

// Writes the plain script to path, enciphered with the built-in key as the build does it.
// Returns the path.
QString writeInstallScript(const QString& path, const QByteArray& plainText);

// The test cluster as zkinstall's SERVER word: its socket folder and port, where the superuser
// "postgres" needs no password.
QString clusterSocketServer();

}  // namespace zk::test
