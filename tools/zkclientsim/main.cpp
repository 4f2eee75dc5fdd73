// Plays club computers on loopback beside a running ZKServer:
//   zkclientsim [--count N] [--first-host H] [--server HOST:PORT] [--client-port P] [--utf8]
// Every received message is printed with its time and computer. Commands on standard input:
//   silent N | talk N | retinfo N TEXT | send N BODY | hardware N LIST | restart N | quit
// ("hardware 3 CPU=Celeron 1700;HDD=ST340016A;" changes what computer 3 reports from then on;
// "restart 3" starts it again, and the server asks it for its hardware)
// and, as a customer at computer N's logon screen:
//   logon N NAME PASSWORD [CODE] | tariffs N | cost N TARIFF SUM | order N TARIFF SUM | stop N |
//   leave N
// (a tariff name holding blanks is written with "_" for each blank)
#include "zkclientsim/ClientSimulator.h"

#include "protocol/Wire.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated club computers for ZKServer"));
    parser.addHelpOption();
    const QCommandLineOption count(QStringLiteral("count"), QStringLiteral("How many computers."),
                                   QStringLiteral("N"), QStringLiteral("10"));
    const QCommandLineOption first(QStringLiteral("first-host"),
                                   QStringLiteral("Computer 1 is 127.0.0.H."), QStringLiteral("H"),
                                   QStringLiteral("2"));
    const QCommandLineOption server(QStringLiteral("server"),
                                    QStringLiteral("Where ZKServer listens."),
                                    QStringLiteral("HOST:PORT"), QStringLiteral("127.0.0.1:3773"));
    const QCommandLineOption clientPort(QStringLiteral("client-port"),
                                        QStringLiteral("The port each computer listens on."),
                                        QStringLiteral("P"), QStringLiteral("3774"));
    const QCommandLineOption utf8(QStringLiteral("utf8"),
                                  QStringLiteral("Speak UTF-8 instead of Windows-1251."));
    parser.addOptions({count, first, server, clientPort, utf8});
    parser.process(app);

    zk::SimulatorSettings settings;
    settings.count = parser.value(count).toInt();
    settings.firstHost = parser.value(first).toInt();
    const QStringList hostPort = parser.value(server).split(u':');
    settings.serverHost = hostPort.value(0);
    settings.serverPort = quint16(hostPort.value(1, QStringLiteral("3773")).toUInt());
    settings.clientPort = quint16(parser.value(clientPort).toUInt());
    settings.utf8 = parser.isSet(utf8);
    if (settings.count < 1 || settings.count > 250 || settings.firstHost < 1 ||
        settings.serverPort == 0) {
        std::fprintf(stderr, "zkclientsim: bad count, host or port\n");
        return 2;
    }

    zk::ClientSimulator simulator(settings);
    QTextStream out(stdout);
    QObject::connect(
        &simulator, &zk::ClientSimulator::messageReceived, &app,
        [&](int computer, const QString& message) {
            out << QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz")) << " #"
                << computer << ' ' << simulator.address(computer) << " < " << message << Qt::endl;
        });
    QString error;
    if (!simulator.start(&error)) {
        std::fprintf(stderr, "zkclientsim: %s\n", qPrintable(error));
        return 1;
    }
    out << "zkclientsim: " << simulator.count() << " computers from " << simulator.address(1)
        << ", server " << settings.serverHost << ':' << settings.serverPort << Qt::endl;

    QSocketNotifier input(fileno(stdin), QSocketNotifier::Read);
    QTextStream in(stdin);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        const QString line = in.readLine();
        if (line.isNull()) {
            input.setEnabled(false);  // standard input closed: keep running
            return;
        }
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        const QString verb = words.value(0);
        const int computer = words.value(1).toInt();
        const QString rest = line.section(u' ', 2);
        if (verb == QLatin1String("quit")) {
            app.quit();
        } else if (computer < 1 || computer > simulator.count()) {
            out << "commands: silent N | talk N | retinfo N TEXT | send N BODY | hardware N LIST |"
                   " restart N | logon N NAME PASSWORD [CODE] |"
                   " tariffs N | cost N TARIFF SUM | order N TARIFF SUM | stop N | leave N | quit"
                << Qt::endl;
        } else if (verb == QLatin1String("silent") || verb == QLatin1String("talk")) {
            simulator.setSilent(computer, verb == QLatin1String("silent"));
        } else if (verb == QLatin1String("retinfo")) {
            simulator.send(computer, zk::wire::assign(zk::wire::kRetInfo) + rest);
        } else if (verb == QLatin1String("send")) {
            simulator.send(computer, rest);
        } else if (verb == QLatin1String("hardware")) {
            simulator.setHardware(computer, rest);
        } else if (verb == QLatin1String("restart")) {
            simulator.restart(computer);
        } else if (verb == QLatin1String("logon")) {
            simulator.logOn(computer, words.value(2), words.value(3), words.value(4));
        } else if (verb == QLatin1String("tariffs")) {
            simulator.askTariffs(computer);
        } else if (verb == QLatin1String("cost") || verb == QLatin1String("order")) {
            const QString tariff = words.value(2).replace(u'_', u' ');
            if (verb == QLatin1String("cost")) {
                simulator.askCost(computer, tariff, words.value(3));
            } else {
                simulator.order(computer, tariff, words.value(3));
            }
        } else if (verb == QLatin1String("stop")) {
            simulator.stop(computer);
        } else if (verb == QLatin1String("leave")) {
            simulator.leave(computer);
        }
    });
    return app.exec();
}
