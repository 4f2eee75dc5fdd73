/*
 * Reads the install command line. It splits the text into at most ten blank- or tab-separated
 * words, maps them to user, password, script path and optional server, and turns the server word
 * into an address. Both too few words and a bad address end the run with the usage exit code.
 */
#include "zkinstall/InstallArguments.h"

#include "zkinstall/InstallError.h"

#include <QSysInfo>

namespace zk::install {
namespace {

bool isSeparator(QChar c) {
    return c == u' ' || c == u'\t';
}

}  // namespace

QStringList splitCommandLine(QStringView commandLine) {
    QStringList words;
    bool inWord = false;
    // Example: "sa  null\tinit.zks" gives sa, null and init.zks; runs of separators never produce
    // empty words.
    for (const QChar c : commandLine) {
        if (isSeparator(c)) {
            inWord = false;
        } else if (inWord) {
            words.last() += c;
        } else if (words.size() == kMaxCommandLineWords) {
            break;
        } else {
            words.append(QString(c));
            inWord = true;
        }
    }
    return words;
}

InstallArguments parseInstallArguments(const QStringList& words) {
    // Words after the fourth are ignored.
    if (words.size() < 3) {
        throw InstallError(installUsage(), kExitUsage);
    }
    InstallArguments arguments;
    arguments.user = words[0];
    // "null", "NULL" or "Null" all give an empty password, so an empty one can be passed on a line
    // that has no quoting.
    const bool noPassword = words[1].compare(QLatin1String("null"), Qt::CaseInsensitive) == 0;
    arguments.password = noPassword ? QString() : words[1];
    arguments.scriptPath = words[2];
    arguments.server = words.value(3);
    return arguments;
}

QString installUsage() {
    return QStringLiteral(
        "Usage: zkinstall USER PASSWORD SCRIPT [SERVER]\n"
        "Runs an enciphered install script against the club database: installs the club on\n"
        "a database that has none, or applies the upgrade steps an existing club lacks.\n"
        "USER must be a superuser of the database server.\n"
        "  PASSWORD  the word \"null\" (any letter case) stands for an empty password\n"
        "  SERVER    host, host:port, [IPv6-address]:port or a socket folder such as\n"
        "            /run/postgresql;\n"
        "            default: this computer, port PGPORT or 5432\n"
        "Environment: ZK_DATABASE (default Zelkar), ZK_SCRIPT_KEY or ZK_SCRIPT_KEY_FILE,\n"
        "ZK_INSTALL_VERBOSE (report every batch).");
}

ServerAddress installServerAddress(const QString& server, const QProcessEnvironment& environment) {
    ServerAddress address;
    try {
        address = parseServerAddress(server, defaultServerPort(environment));
    } catch (const BadServerAddress& error) {
        // A malformed server word counts as a wrong call, so it gets exit code 2 rather than 1.
        throw InstallError(error.message(), kExitUsage);
    }
    // The installer reaches this computer over the network like any other.
    if (address.host.isEmpty()) {
        address.host = QSysInfo::machineHostName();
    }
    return address;
}

}  // namespace zk::install
