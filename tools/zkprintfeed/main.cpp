// Feeds the club's print log from the print server's page log:
//   zkprintfeed --server HOST[:PORT] [--database Zelkar] [--user zkprintfeed]
//               --password-file FILE [--page-log /var/log/cups/page_log] [--state FILE]
//               [--interval SECONDS] [--once]
// The login is the feeder's own (see README, "Print feeder"), never a club login. Skipped lines
// and database failures are written to standard error; after a failure the feeder connects again
// and goes on from the line that failed.
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "zkprintfeed/PageLogFeeder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThread>
#include <cstdio>

namespace {

// Serves both for the program's own messages and as the feeder's report callback, so skipped lines
// and failures share one prefix on standard error.
void say(const QString& text) {
    std::fprintf(stderr, "zkprintfeed: %s\n", qPrintable(text));
}

// The base directory for state files: XDG_STATE_HOME when it is an absolute path.
QString stateHome() {
    // An unset or relative XDG_STATE_HOME falls back to ~/.local/state, giving a default state
    // file of ~/.local/state/zkprintfeed/position.
    const QString given = qEnvironmentVariable("XDG_STATE_HOME");
    return QDir::isAbsolutePath(given) ? given : QDir::homePath() + QStringLiteral("/.local/state");
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes the print server's page log into the club's print log"));
    parser.addHelpOption();
    const QCommandLineOption server(QStringLiteral("server"), QStringLiteral("Database server."),
                                    QStringLiteral("HOST[:PORT]"), QStringLiteral("localhost"));
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("Club database."),
                                      QStringLiteral("NAME"), QStringLiteral("Zelkar"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("The feeder's login."),
                                  QStringLiteral("LOGIN"), QStringLiteral("zkprintfeed"));
    const QCommandLineOption passwordFile(QStringLiteral("password-file"),
                                          QStringLiteral("File holding the login's password."),
                                          QStringLiteral("FILE"));
    const QCommandLineOption pageLog(
        QStringLiteral("page-log"), QStringLiteral("The print server's page log."),
        QStringLiteral("FILE"), QStringLiteral("/var/log/cups/page_log"));
    const QCommandLineOption state(
        QStringLiteral("state"), QStringLiteral("Where the position in the log is kept."),
        QStringLiteral("FILE"), stateHome() + QStringLiteral("/zkprintfeed/position"));
    const QCommandLineOption interval(QStringLiteral("interval"),
                                      QStringLiteral("Seconds between looks at the log."),
                                      QStringLiteral("SECONDS"), QStringLiteral("2"));
    const QCommandLineOption once(QStringLiteral("once"),
                                  QStringLiteral("Write what the log holds now, then end."));
    parser.addOptions({server, database, user, passwordFile, pageLog, state, interval, once});
    // QCommandLineParser::process ends the program itself on --help or an unknown option.
    parser.process(app);

    zk::ConnectionSettings settings;
    try {
        // A bad --server value ends the program with status 2 before any connection is tried.
        settings.server = zk::parseServerAddress(parser.value(server), zk::defaultServerPort());
    } catch (const zk::BadServerAddress& error) {
        say(error.message());
        return 2;
    }
    settings.database = parser.value(database);
    settings.user = parser.value(user);
    settings.applicationName = QStringLiteral("zkprintfeed");
    settings.statementTimeoutMs = 5000;
    if (parser.isSet(passwordFile)) {
        QFile file(parser.value(passwordFile));
        if (!file.open(QIODevice::ReadOnly)) {
            say(QStringLiteral("cannot read the password file: ") + file.errorString());
            return 2;
        }
        // Only the first line counts, trimmed, so the file's trailing newline is not part of the
        // password.
        settings.password = QString::fromUtf8(file.readLine()).trimmed();
    }
    // toInt gives 0 for text that is no number, so "abc", "0" or a negative value all become a
    // one-second pause.
    const int pause = std::max(1, parser.value(interval).toInt());

    zk::DbConnection db;
    // The feeder keeps a reference to db, which is declared first and so outlives it.
    zk::PageLogFeeder feeder(db, parser.value(pageLog), parser.value(state), say);
    while (true) {
        // Connecting happens at the top of each round. After a refusal the loop sleeps and tries
        // again, unless --once asks for a single attempt.
        if (!db.isConnected()) {
            if (const std::optional<zk::ConnectFailure> failure = db.open(settings)) {
                say(QStringLiteral("cannot connect: ") + failure->description);
                if (parser.isSet(once)) {
                    return 1;
                }
                QThread::sleep(pause);
                continue;
            }
        }
        try {
            // On a DbError the feeder's position stays before the failed line, so the next round
            // after reconnecting starts again from that line.
            const int written = feeder.feedNew();
            if (written > 0) {
                say(QStringLiteral("%1 print job(s) written").arg(written));
            }
        } catch (const zk::DbError& error) {
            say(QStringLiteral("the database failed (%1): %2")
                    .arg(error.sqlState(), error.message()));
            // Closing makes the next round connect afresh instead of reusing a connection that
            // just failed.
            db.close();
            if (parser.isSet(once)) {
                return 1;
            }
        }
        // With --once a round that got this far ends with 0; the failures above already returned
        // 1.
        if (parser.isSet(once)) {
            return 0;
        }
        QThread::sleep(pause);
    }
}
