/*
 * Starts the club server with windows or without, chosen by a "--headless" argument anywhere after
 * the program name. Both paths first load the language table from ZKServer.lng in the working
 * directory and report a failure through their own error callback: a message box with windows, a
 * logged line without. They then apply the language stored in the registry. The windowed path
 * builds the clock, beeper and club server behind a desk window and runs the event loop. The
 * headless path parses its options, reads the password from standard input and returns the exit
 * code of the headless desk.
 */
#include "assembly/ClubServer.h"
#include "assembly/HeadlessDesk.h"
#include "assembly/HeadlessLog.h"
#include "assembly/ServerDesk.h"
#include "lang/ZKlangutils.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QMessageBox>
#include <QTextStream>
#include <cstring>
#include <functional>

#ifdef ZK_HAVE_AUDIO
#include "console/QtBeeper.h"
#endif

namespace {

using ErrorBox = std::function<void(const QString& caption, const QString& text)>;

// Plays nothing; it is the beeper of a build without ZK_HAVE_AUDIO.
class SilentBeeper final : public zk::Beeper {
public:
    void play(const QVector<zk::Tone>&) override {}
};

// Returns false after calling `error` once, either when the file cannot be opened or when the
// table refuses its contents. On success it also hands `error` to the table for later failed
// saves.
bool loadLanguage(const ErrorBox& error) {
    QFile file(QStringLiteral("ZKServer.lng"));
    if (!file.open(QIODevice::ReadOnly)) {
        error(
            QStringLiteral("Starting error..."),
            QStringLiteral("Warning, language-file ZKServer.lng not found! See error #1 in help"));
        return false;
    }
    zk::LanguageTable& table = zk::languageTable();
    if (!table.load(file)) {
        error(QStringLiteral("Starting error..."),
              QStringLiteral("The language file ZKServer.lng is damaged or truncated."));
        return false;
    }
    // The lambda keeps its own copy of `error`, because it runs long after this call has returned.
    table.setSaveFailedHandler(
        [error] { error(QStringLiteral("Error"), QStringLiteral("Lng-file save error")); });
    return true;
}

// Maps the registry's integer "Lng" to a language. It runs after loadLanguage, so the table it
// switches is already loaded.
void useStoredLanguage(zk::ZkRegistry& registry) {
    zk::languageTable().setLanguage(
        zk::languageFromNumber(registry.RegReadInteger(QStringLiteral("Lng"))));
}

// Looks at the raw arguments because no application object exists yet, and the answer decides
// between QApplication and QCoreApplication. Only an exact "--headless" counts, so "--headless=1"
// starts the windowed server.
bool wantsHeadless(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) {
            return true;
        }
    }
    return false;
}

int runWindowed(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zelkar3 Server"));
    // Closing the desk's last window does not end the event loop, so the server keeps running.
    QApplication::setQuitOnLastWindowClosed(false);
    if (!loadLanguage([](const QString& caption, const QString& text) {
            QMessageBox::critical(nullptr, caption, text);
        })) {
        return 1;
    }
    zk::ZkRegistry registry;
    useStoredLanguage(registry);

#ifdef ZK_HAVE_AUDIO
    zk::QtBeeper beeper;
#else
    SilentBeeper beeper;
#endif
    zk::SystemClock clock;
    // Locals are destroyed in reverse order, so the desk and the server go before the clock,
    // registry and beeper they were handed.
    zk::ClubServer server(clock, registry, beeper);
    zk::ServerDesk desk(server);
    desk.window().showPlaced();
    return app.exec();
}

int runHeadless(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Zelkar3 Server"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The club server without windows. The password is the first line of standard input."));
    parser.addHelpOption();
    // The parser only accepts options it knows, so "--headless" is declared here although its
    // value was already settled in main.
    const QCommandLineOption headless(QStringLiteral("headless"),
                                      QStringLiteral("Run without windows."));
    const QCommandLineOption login(QStringLiteral("login"), QStringLiteral("The login."),
                                   QStringLiteral("NAME"));
    const QCommandLineOption server(QStringLiteral("server"),
                                    QStringLiteral("The database server, host or host:port."),
                                    QStringLiteral("HOST:PORT"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption settings(QStringLiteral("settings"),
                                      QStringLiteral("The per-user settings file."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption play(QStringLiteral("play"),
                                  QStringLiteral("Play the desk with random actions."),
                                  QStringLiteral("SEED"));
    const QCommandLineOption shiftClose(
        QStringLiteral("shift-close-seconds"),
        QStringLiteral("While playing, close the shift at this interval (0: never)."),
        QStringLiteral("SECONDS"), QStringLiteral("0"));
    parser.addOptions({headless, login, server, settings, play, shiftClose});
    // Handles "--help" and unknown options by printing and exiting before anything below runs.
    parser.process(app);
    if (!parser.isSet(login)) {
        zk::logErrorLine("error", QStringLiteral("--login NAME is required"));
        return 1;
    }
    if (!loadLanguage([](const QString& caption, const QString& text) {
            zk::logErrorLine("error", caption + QStringLiteral(": ") + text);
        })) {
        return 1;
    }
    // A "--settings" file gives a registry kept in that file; without it the default registry is
    // used.
    zk::ZkRegistry registry =
        parser.isSet(settings) ? zk::ZkRegistry(parser.value(settings)) : zk::ZkRegistry();
    useStoredLanguage(registry);

    zk::HeadlessDesk::Options options;
    options.logon.user = parser.value(login);
    options.logon.server = parser.value(server);
    // One line, without its line end; the password is empty when standard input is already closed.
    options.logon.password = QTextStream(stdin).readLine();
    if (parser.isSet(play)) {
        bool ok = false;
        // The seed must parse as an unsigned whole number: "--play 42" plays with seed 42, while
        // "--play abc" or "--play -1" ends with exit code 1.
        const quint32 seed = parser.value(play).toUInt(&ok);
        if (!ok) {
            zk::logErrorLine("error", QStringLiteral("--play takes a whole number"));
            return 1;
        }
        options.playSeed = seed;
    }
    // Seconds become milliseconds, so "--shift-close-seconds 90" gives 90000. Text that is not a
    // number gives 0, which the option describes as never.
    options.pace.shiftCloseMs = parser.value(shiftClose).toInt() * 1000;
    zk::SystemClock clock;
    // The registry and options move into the desk, whose run() result becomes the process exit
    // code.
    zk::HeadlessDesk desk(clock, std::move(registry), std::move(options));
    return desk.run();
}

}  // namespace

int main(int argc, char* argv[]) {
    return wantsHeadless(argc, argv) ? runHeadless(argc, argv) : runWindowed(argc, argv);
}
