#pragma once

#include "protocol/LinkKey.h"
#include "protocol/ZKProtocol.h"

#include <QHostAddress>
#include <QString>

#include <optional>

namespace zk::cl {

// Where the club client listens, whom it obeys, whose desktop it guards, and where it keeps its
// state and log. Read from an INI file the club's staff write once per computer; the client
// runs as a service user of its own, and the file is readable only by that user and root.
struct ClientSettings {
    QHostAddress serverAddress;  // the only sender whose commands count
    quint16 serverPort = 3773;
    QHostAddress listenAddress = QHostAddress::AnyIPv4;
    quint16 listenPort = 3774;
    WireEncoding encoding = WireEncoding::Cp1251;
    // The club key: with it only the server's signed, fresh datagrams count, and the answers are
    // signed. The file that holds it must not be readable by others.
    std::optional<LinkKey> clubKey;
    QString language = QStringLiteral("en");
    // The user the customer's desktop session runs as: whose programs "killtask=" may end and
    // whose sessions and home are cleared between customers. The client refuses to run without
    // it; the other programs that read the settings do not need it.
    QString customerUser;
    // Whether every customer gets a desktop the last one never touched.
    bool cleanDesktop = true;
    QString homeTemplate = QStringLiteral("/etc/zelkar/home-template");
    QString statePath;  // options kept across restarts
    QString logPath;
    QString desktopStatePath;  // how far the clearing of the last customer's desktop got
    QString linkStatePath;     // the last signed datagram taken, so a restart takes no replays
    QString billPath;          // the last post-paid bill, shown until the next session

    static QString defaultConfigPath();
    // The settings of `path`; an empty result error means they are usable. A missing or bad
    // server address is an error: a client that obeyed anyone could be unlocked by anyone. So
    // is a file that anyone but root or the client may change: the customer must not point the
    // client elsewhere.
    static ClientSettings load(const QString& path, QString* error);
};

}  // namespace zk::cl
