// zkgate: the club's internet gateway agent. It takes "inet_block=" and "inet_unblock=" from the
// club server and keeps an nftables set of the club computers allowed out in step with them.
#include "zkgate/AllowedSet.h"
#include "zkgate/GateAgent.h"
#include "zkgate/GateConfig.h"
#include "zkgate/NftRunner.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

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
    const QCommandLineOption checkOption(
        QStringLiteral("check"),
        QStringLiteral("Checks the settings file, says what is wrong with it and exits: 0 when "
                       "the agent would start with it, 1 when not."));
    options.addOption(checkOption);
    // Handles --help and unknown options itself and ends the program in those cases.
    options.process(app);

    const QString path = options.value(configOption);
    QString problem;
    const std::optional<zk::GateConfig> config = zk::GateConfig::read(path, &problem);
    if (!config) {
        qCritical("zkgate: %s", qPrintable(problem));
        // With --check a bad file exits 1, as the option's help says; as a service it exits 2,
        // apart from the 1 of a failed start.
        return options.isSet(checkOption) ? 1 : 2;
    }
    if (options.isSet(checkOption)) {
        const zk::GateSettings& settings = config->settings;
        std::printf(
            "zkgate: %s is good: the club server %s sends to port %u, %s; nftables set "
            "%s of table inet %s, leases of %d seconds\n",
            qPrintable(path), qPrintable(settings.serverAddress.toString()),
            unsigned(settings.port),
            settings.clubKey ? "signed with the club key" : "unsigned (no club key)",
            qPrintable(config->set), qPrintable(config->table), config->leaseSeconds);
        return 0;
    }

    // AllowedSet keeps a reference to nft and GateAgent one to set, so the three are declared in
    // this order and destroyed in reverse, each outliving its user.
    zk::NftProgram nft(config->nft);
    zk::AllowedSet set(nft, config->table, config->set, config->leaseSeconds);
    zk::GateAgent agent(config->settings, set);
    if (!agent.start()) {
        return 1;
    }
    // From here the event loop drives everything: datagrams and the check timer.
    return app.exec();
}
