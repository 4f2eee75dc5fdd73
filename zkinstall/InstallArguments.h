#pragma once

#include "db/ServerAddress.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace zk::install {

inline constexpr int kMaxCommandLineWords = 10;

// What the command line asks for: user, password, script and, optionally, the server.
struct InstallArguments {
    QString user;
    QString password;
    QString scriptPath;
    QString server;  // empty: the server on this computer
};

// Blanks and tabs separate words; there is no quoting. Words after the tenth are not read.
QStringList splitCommandLine(QStringView commandLine);

// Throws InstallError with the usage text when fewer than three words are given.
InstallArguments parseInstallArguments(const QStringList& words);

QString installUsage();

// The server word as an address (see parseServerAddress); a missing host is this computer's
// name, a missing port PGPORT, else 5432. Throws InstallError (usage) for a bad address.
ServerAddress installServerAddress(const QString& server, const QProcessEnvironment& environment);

}  // namespace zk::install
