#pragma once

#include "protocol/ZKProtocol.h"

#include <QHostAddress>
#include <QString>

namespace zk::cl {

// Where the club client listens, whom it obeys, and where it keeps its state and log. Read from
// an INI file the club's staff write once per computer.
struct ClientSettings {
    QHostAddress serverAddress;  // the only sender whose commands count
    quint16 serverPort = 3773;
    QHostAddress listenAddress = QHostAddress::AnyIPv4;
    quint16 listenPort = 3774;
    WireEncoding encoding = WireEncoding::Cp1251;
    QString language = QStringLiteral("en");
    QString statePath;  // options kept across restarts
    QString logPath;

    static QString defaultConfigPath();
    // The settings of `path`; an empty result error means they are usable. A missing or bad
    // server address is an error: a client that obeyed anyone could be unlocked by anyone.
    static ClientSettings load(const QString& path, QString* error);
};

}  // namespace zk::cl
