/*
 * Splits a server text into host and port. It accepts a bracketed IPv6 address with an optional
 * :port, or host:port with exactly one colon; any other text is taken whole as the host, so a bare
 * IPv6 address keeps its colons. A missing port takes the default, and a given port must be 1 to
 * 65535 written in digits, else BadServerAddress is thrown.
 */
#include "db/ServerAddress.h"

#include <algorithm>

namespace zk {
namespace {

QString checkedPort(const QString& port, const QString& server, const QString& defaultPort) {
    if (port.isEmpty()) {
        return defaultPort;
    }
    const bool allDigits =
        std::all_of(port.begin(), port.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    // Allowing at most five digits keeps toInt in range. "08080" passes and is returned as
    // written, while "0" and "70000" fail.
    const int value = allDigits && port.size() <= 5 ? port.toInt() : 0;
    if (value < 1 || value > 65535) {
        throw BadServerAddress(
            QStringLiteral("The port in the server \"%1\" must be a number from 1 to 65535.")
                .arg(server));
    }
    return port;
}

}  // namespace

ServerAddress parseServerAddress(const QString& server, const QString& defaultPort) {
    const QString text = server.trimmed();
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        const QString rest = close < 0 ? text : text.mid(close + 1);
        if (close < 0 || !(rest.isEmpty() || rest.startsWith(u':'))) {
            throw BadServerAddress(
                QStringLiteral("The server \"%1\" is not written as [IPv6-address] or "
                               "[IPv6-address]:port.")
                    .arg(server));
        }
        // "[::1]:5433" gives host ::1 and port 5433. For "[::1]" the rest is empty, so the default
        // port applies.
        return {text.mid(1, close - 1), checkedPort(rest.mid(1), server, defaultPort)};
    }
    // "db:" has an empty port and takes the default.
    if (text.count(u':') == 1) {
        const qsizetype colon = text.indexOf(u':');
        return {text.left(colon), checkedPort(text.mid(colon + 1), server, defaultPort)};
    }
    return {text, defaultPort};
}

QString defaultServerPort(const QProcessEnvironment& environment) {
    const QString port = environment.value(QStringLiteral("PGPORT"));
    // PGPORT wins when it is set and non-empty; otherwise PostgreSQL's standard port 5432 is used.
    return port.isEmpty() ? QStringLiteral("5432") : port;
}

}  // namespace zk
