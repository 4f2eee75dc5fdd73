// zkcl-home-reset: puts the customer's home back from the template, as root, for the unit
// zelkar-home-reset@USER.service that the club client has systemd start between two customers.
// Only the customer user of the client's settings is ever reset.
#include "core/ClientSettings.h"
#include "system/HomeReset.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

using namespace zk::cl;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zkcl-home-reset"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Puts the club customer's home back from the template."));
    parser.addHelpOption();
    const QCommandLineOption configOption(
        QStringLiteral("config"), QStringLiteral("The club client's settings file."),
        QStringLiteral("file"), ClientSettings::defaultConfigPath());
    parser.addOption(configOption);
    parser.addPositionalArgument(QStringLiteral("user"), QStringLiteral("The customer user."));
    // process() handles --help and unknown options itself and ends the program there.
    parser.process(app);

    // Every refusal prints one line on standard error and gives exit code 1.
    const auto fail = [](const QString& why) {
        std::fprintf(stderr, "zkcl-home-reset: %s\n", why.toLocal8Bit().constData());
        return 1;
    };
    // Exactly one user must be named; none or two are refused before the settings are read.
    if (parser.positionalArguments().size() != 1) {
        return fail(QStringLiteral("name the one customer user"));
    }
    QString problem;
    const ClientSettings settings = ClientSettings::load(parser.value(configOption), &problem);
    // Any problem reported by load() stops the reset before the template is touched.
    if (!problem.isEmpty()) {
        return fail(problem);
    }
    if (!settings.cleanDesktop) {
        return fail(QStringLiteral("the settings do not ask for a clean desktop"));
    }
    const HomeReset reset(settings.homeTemplate);
    HomeReset::Customer customer;
    // refusal() weighs the named user against settings.customerUser and fills `customer`; run() is
    // reached only when it found nothing to object to.
    problem =
        reset.refusal(parser.positionalArguments().constFirst(), settings.customerUser, &customer);
    if (problem.isEmpty()) {
        problem = reset.run(customer);
    }
    if (!problem.isEmpty()) {
        return fail(problem);
    }
    // customer.home is the home that refusal() filled in for the named user.
    std::printf("zkcl-home-reset: the home %s is the template's again\n",
                customer.home.toLocal8Bit().constData());
    return 0;
}
