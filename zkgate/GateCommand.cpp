#include "zkgate/GateCommand.h"

#include "protocol/Wire.h"

#include <algorithm>

namespace zk {

std::optional<GateCommand> parseGateCommand(const QByteArray& datagram) {
    // An address with its keyword never comes near this; a long datagram is someone else's.
    constexpr qsizetype kLongest = 64;
    if (datagram.size() > kLongest) {
        return std::nullopt;
    }
    const QByteArray text = datagram.trimmed();
    GateCommand command;
    QByteArray address;
    const QByteArray unblock = wire::assign(wire::kInetUnblock).toLatin1();
    const QByteArray block = wire::assign(wire::kInetBlock).toLatin1();
    if (text.startsWith(unblock)) {
        command.allow = true;
        address = text.mid(unblock.size());
    } else if (text.startsWith(block)) {
        address = text.mid(block.size());
    } else {
        return std::nullopt;
    }
    // Four dotted decimals and nothing else: the set holds IPv4 addresses, and a name or any
    // other spelling must never reach the firewall's command line.
    const QList<QByteArray> parts = address.split('.');
    if (parts.size() != 4) {
        return std::nullopt;
    }
    for (const QByteArray& part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        // "010" would be read as eight by some and ten by others: leading zeros are refused.
        if (!ok || part.isEmpty() || part.size() > 3 || value > 255 ||
            (part.size() > 1 && part.startsWith('0')) ||
            !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return std::nullopt;
        }
    }
    command.address = QHostAddress(QString::fromLatin1(address));
    if (command.address.protocol() != QAbstractSocket::IPv4Protocol) {
        return std::nullopt;
    }
    return command;
}

}  // namespace zk
