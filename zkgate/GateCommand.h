#pragma once

#include <QByteArray>
#include <QHostAddress>

#include <optional>

namespace zk {

// What the club server asks of the gateway: let one club computer through to the internet, or
// stop it.
struct GateCommand {
    bool allow = false;
    QHostAddress address;
};

// "inet_unblock=10.0.0.5" or "inet_block=10.0.0.5", as the server sends them; surrounding blanks
// and line ends are allowed. Anything else, an address that is not a plain IPv4 address
// included, gives nothing.
std::optional<GateCommand> parseGateCommand(const QByteArray& datagram);

}  // namespace zk
