/*
 * Command-line entry of the club day: parses the options into a ClubDayPlan, runs ClubDay with it
 * and returns its result as the exit code. Each numeric option has a default and must be a
 * non-negative whole number. The database restart is on unless --no-database-restart is given. Any
 * std::exception thrown while building or running the day, a bad option included, is printed to
 * standard error and ends the program with 1.
 */
#include "bench/ClubDay.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <exception>

namespace {

// Reads an option as an int. Text, overflow or a negative value, as in --kills=-1 or
// --seconds=abc, throws std::invalid_argument naming the option's first name.
int intOption(const QCommandLineParser& parser, const QCommandLineOption& option) {
    bool ok = false;
    const int value = parser.value(option).toInt(&ok);
    if (!ok || value < 0) {
        throw std::invalid_argument("--" + option.names().first().toStdString() +
                                    " takes a whole number");
    }
    return value;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Plays a club day compressed into minutes against the real server and checks the ledger."));
    parser.addHelpOption();
    const QCommandLineOption computers(QStringLiteral("computers"),
                                       QStringLiteral("Club computers."), QStringLiteral("N"),
                                       QStringLiteral("100"));
    const QCommandLineOption seconds(QStringLiteral("seconds"),
                                     QStringLiteral("Seconds of play before the day closes."),
                                     QStringLiteral("S"), QStringLiteral("180"));
    const QCommandLineOption kills(QStringLiteral("kills"),
                                   QStringLiteral("Times the desk is killed with SIGKILL."),
                                   QStringLiteral("N"), QStringLiteral("4"));
    const QCommandLineOption shiftClose(QStringLiteral("shift-close-seconds"),
                                        QStringLiteral("The operator's shift close interval."),
                                        QStringLiteral("S"), QStringLiteral("40"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("The day's seed."),
                                  QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption noRestart(QStringLiteral("no-database-restart"),
                                       QStringLiteral("Keep PostgreSQL running all day."));
    const QCommandLineOption stage(QStringLiteral("stage"),
                                   QStringLiteral("The folder of the built programs."),
                                   QStringLiteral("DIR"), QStringLiteral(ZK_STAGE_DIR_DEFAULT));
    parser.addOptions({computers, seconds, kills, shiftClose, seed, noRestart, stage});
    // process handles --help and unknown options by printing and exiting on its own, before any
    // plan is built.
    parser.process(app);
    try {
        zk::clubday::ClubDayPlan plan;
        // The repository root is fixed at build time; only the stage folder can be changed from
        // the command line.
        plan.repoRoot = QStringLiteral(ZK_SOURCE_DIR_DEFAULT);
        plan.stageDir = parser.value(stage);
        plan.computers = intOption(parser, computers);
        plan.playSeconds = intOption(parser, seconds);
        plan.kills = intOption(parser, kills);
        plan.shiftCloseSeconds = intOption(parser, shiftClose);
        // The seed passes through a non-negative int, so only 0 to 2147483647 reach the quint32.
        plan.seed = quint32(intOption(parser, seed));
        plan.restartDatabase = !parser.isSet(noRestart);
        return zk::clubday::ClubDay(plan).run();
    } catch (const std::exception& error) {
        QTextStream(stderr) << "zkclubday: " << error.what() << Qt::endl;
        return 1;
    }
}
