#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <stdexcept>

namespace zk {

// Where a database server listens. A host that starts with '/' is the folder of its socket; an
// empty host leaves the choice to libpq (the local socket).
struct ServerAddress {
    QString host;
    QString port;
};

// A server text that names no address; the message says what is wrong with it.
class BadServerAddress : public std::invalid_argument {
public:
    explicit BadServerAddress(const QString& message)
        : std::invalid_argument(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// "host", "host:port", "[v6-address]", "[v6-address]:port" or a bare IPv6 address (which takes no
// port: it has colons of its own). A missing or empty port is defaultPort. Throws
// BadServerAddress for a port that is not a number from 1 to 65535 written in digits, or for
// text after the closing bracket that is not ":port".
ServerAddress parseServerAddress(const QString& server, const QString& defaultPort);

// PGPORT when it is set, else 5432.
QString defaultServerPort(
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

}  // namespace zk
