// zkgate: the club's internet gateway agent. It takes "inet_block=" and "inet_unblock=" from the
// club server and keeps an nftables set of the club computers allowed out in step with them.
#include "zkgate/AllowedSet.h"
#include "zkgate/GateAgent.h"
#include "zkgate/NftRunner.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zkgate"));
    QCommandLineParser options;
    options.setApplicationDescription(
        QStringLiteral("Keeps an nftables set of the club computers allowed out in step with the "
                       "club server's internet messages."));
    options.addHelpOption();
    const QCommandLineOption configOption(
        QStringLiteral("config"), QStringLiteral("The settings file."), QStringLiteral("file"),
        QStringLiteral("/etc/zelkar/zkgate.conf"));
    options.addOption(configOption);
    options.process(app);

    const QSettings file(options.value(configOption), QSettings::IniFormat);
    zk::GateSettings settings;
    settings.serverAddress = QHostAddress(
        file.value(QStringLiteral("ServerAddress"), QStringLiteral("127.0.0.1")).toString());
    if (settings.serverAddress.isNull()) {
        qCritical("zkgate: ServerAddress in %s is no IP address",
                  qPrintable(options.value(configOption)));
        return 2;
    }
    const int port = file.value(QStringLiteral("Port"), 3773).toInt();
    if (port < 1 || port > 65535) {
        qCritical("zkgate: Port in %s must lie between 1 and 65535",
                  qPrintable(options.value(configOption)));
        return 2;
    }
    settings.port = quint16(port);
    const QString listen = file.value(QStringLiteral("ListenAddress")).toString();
    if (!listen.isEmpty()) {
        settings.listenAddress = QHostAddress(listen);
    }
    settings.checkSeconds =
        std::clamp(file.value(QStringLiteral("CheckSeconds"), 10).toInt(), 1, 3600);
    const QString key = file.value(QStringLiteral("Key")).toString().trimmed();
    if (!key.isEmpty()) {
        if (QFileInfo(options.value(configOption)).permissions() &
            (QFileDevice::ReadOther | QFileDevice::WriteOther)) {
            qCritical("zkgate: %s holds the club key and must not be readable by others",
                      qPrintable(options.value(configOption)));
            return 2;
        }
        settings.clubKey = zk::LinkKey::fromBase64(key.toLatin1());
        if (!settings.clubKey) {
            qCritical("zkgate: Key in %s must be the club key: 32 bytes in base64",
                      qPrintable(options.value(configOption)));
            return 2;
        }
    }
    // The server speaks every five seconds; a lease shorter than a few ticks would let a computer
    // out only by fits.
    const int leaseSeconds = std::clamp(
        file.value(QStringLiteral("LeaseSeconds"), zk::AllowedSet::kDefaultLeaseSeconds).toInt(),
        15, 3600);

    zk::NftProgram nft(
        file.value(QStringLiteral("Nft"), QStringLiteral("/usr/sbin/nft")).toString());
    zk::AllowedSet set(
        nft, file.value(QStringLiteral("Table"), QStringLiteral("zelkar")).toString(),
        file.value(QStringLiteral("Set"), QStringLiteral("club_allowed")).toString(), leaseSeconds);
    zk::GateAgent agent(settings, set);
    if (!agent.start()) {
        return 1;
    }
    return app.exec();
}
