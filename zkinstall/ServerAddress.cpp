/*
 * Splits a server argument into host and port, filling in whichever is missing from the local host
 * name, PGPORT or 5432.
 */
#include "ServerAddress.h"

#include "InstallError.h"

#include <QSysInfo>
#include <algorithm>

namespace zk::install {
namespace {

// An empty port passes and is filled in later. Non-digits or more than five digits give 0 and
// fail. "70000" fails, while "080" passes and is returned as typed.
QString checkedPort(const QString& port, const QString& server) {
    const bool allDigits =
        std::all_of(port.begin(), port.end(), [](QChar c) { return c.isDigit(); });
    const int value = allDigits && port.size() <= 5 ? port.toInt() : 0;
    if (!port.isEmpty() && (value < 1 || value > 65535)) {
        throw InstallError(
            QStringLiteral("The port in the server \"%1\" must be a number from 1 to 65535.")
                .arg(server),
            kExitUsage);
    }
    return port;
}

}  // namespace

ServerAddress parseServerAddress(const QString& server, const QProcessEnvironment& environment) {
    ServerAddress address{server, QString()};
    // bracketEnd is -1 unless the text starts with '['. So "[::1]:5433" splits at index 5, after
    // ']' at 4, while "[::1]" has no colon past 4 and does not split.
    const qsizetype bracketEnd = server.startsWith(u'[') ? server.indexOf(u']') : -1;
    const qsizetype colon = server.lastIndexOf(u':');
    if (colon > bracketEnd) {
        address.host = server.left(colon);
        address.port = checkedPort(server.mid(colon + 1), server);
    }
    // Strips the brackets only when the host is exactly the bracketed address: "[::1]" becomes
    // "::1".
    if (bracketEnd > 0 && address.host.size() == bracketEnd + 1) {
        address.host = address.host.mid(1, bracketEnd - 1);
    }
    // ":5433" leaves an empty host.
    if (address.host.isEmpty()) {
        address.host = QSysInfo::machineHostName();
    }
    if (address.port.isEmpty()) {
        // PGPORT is taken as it stands and does not pass through checkedPort.
        const QString defaultPort = environment.value(QStringLiteral("PGPORT"));
        address.port = defaultPort.isEmpty() ? QStringLiteral("5432") : defaultPort;
    }
    return address;
}

}  // namespace zk::install
