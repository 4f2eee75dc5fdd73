// zkcl: the club client. Locks the club computer until the club server frees it, shows the
// customer's logon screens and the session panel, and does what the server asks of the computer.
#include "core/ClientEngine.h"
#include "core/ClientSettings.h"
#include "core/KeptBill.h"
#include "core/ServerLink.h"
#include "desktop/CleanDesktop.h"
#include "desktop/ServiceManagerNotice.h"
#include "ui/ClientLog.h"
#include "ui/ClientTexts.h"
#include "ui/LocalSystem.h"
#include "ui/ScreenController.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>
#include <QTimer>

#include <memory>

using namespace zk;
using namespace zk::cl;

namespace {

Q_LOGGING_CATEGORY(lcMain, "zkcl")

constexpr int kRebindMs = 5000;

// The state file is read as an INI file.
ClientOptions loadOptions(const QString& statePath) {
    const QSettings store(statePath, QSettings::IniFormat);
    return ClientOptions::load(store);
}

void saveOptions(const ClientOptions& options, const QString& statePath) {
    // QSettings does not create missing directories, so the parent directory is made first.
    QDir().mkpath(QFileInfo(statePath).absolutePath());
    QSettings store(statePath, QSettings::IniFormat);
    // Removing the group first keeps entries from an earlier save from outliving this one.
    store.remove(QStringLiteral("options"));
    options.save(store);
    store.sync();
    // sync writes now, so a failed write shows in status at once rather than being lost at exit.
    if (store.status() != QSettings::NoError) {
        qCWarning(lcMain).noquote() << "the options cannot be kept in" << statePath;
    }
}

// Tells systemd that the service has started once the lock holds keyboard and mouse and the
// last customer's desktop is clear: the display manager starts the customer's session only then.
void tellReadyWhenLocked(const ScreenController& screens, const CleanDesktop* desktop,
                         QObject* owner) {
    // Both connections and the first call share this flag, so READY=1 is sent at most once.
    auto told = std::make_shared<bool>(false);
    const auto tell = [&screens, desktop, told] {
        // A null desktop means there is no desktop to wait for; only the lock matters then.
        if (*told || !screens.lockHeld() || (desktop && !desktop->ready())) {
            return;
        }
        *told = true;
        const QString failure = ServiceManagerNotice::send("READY=1");
        if (failure.isEmpty()) {
            qCInfo(lcMain) << "the lock is up";
        } else {
            qCWarning(lcMain).noquote() << "systemd cannot be told that the lock is up:" << failure;
        }
    };
    // owner is the connection context: the connections end when owner is destroyed.
    QObject::connect(&screens, &ScreenController::lockHeldChanged, owner, tell);
    if (desktop) {
        QObject::connect(desktop, &CleanDesktop::readyChanged, owner, tell);
    }
    // The lock may already be held before either signal fires, so it is checked once here.
    tell();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zkcl"));
    QApplication::setApplicationVersion(LocalSystem::version());
    // The client keeps running with no window shown, for example between a lock and a session.
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Zelkar club client"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption configOption(
        QStringLiteral("config"), QStringLiteral("The settings file."), QStringLiteral("file"),
        ClientSettings::defaultConfigPath());
    parser.addOption(configOption);
    parser.process(app);

    QString problem;
    const ClientSettings settings = ClientSettings::load(parser.value(configOption), &problem);
    // A missing customer user counts as the problem only when loading reported none, so the
    // loader's own message is kept.
    if (problem.isEmpty() && settings.customerUser.isEmpty()) {
        problem = QStringLiteral("customer/user is missing in %1").arg(parser.value(configOption));
    }
    // The log starts before any further message, even with a problem, using the log path the
    // settings gave.
    startClientLog(settings.logPath);
    qCInfo(lcMain).noquote() << "zkcl" << LocalSystem::version() << "starting";

    const ClientTexts texts = ClientTexts::forLanguage(settings.language);
    LocalSystem system(settings.customerUser);
    ServerLink link(settings);
    // The engine's outgoing messages leave through the link, which is built before the engine.
    ClientEngine engine(loadOptions(settings.statePath), system,
                        [&link](const QString& body) { link.send(body); });
    const KeptBill bill(settings.billPath, engine);
    // The screens come up locked before anything is heard from the network.
    ScreenController screens(engine, texts);

    // With a problem, the screens stay locked and show it. systemd is still told once the lock
    // holds. No network link is opened and no desktop guard is set up.
    if (!problem.isEmpty()) {
        qCWarning(lcMain).noquote() << problem;
        screens.setFixedMessage(texts.notConfigured.arg(problem));
        tellReadyWhenLocked(screens, nullptr, &app);
        return app.exec();
    }
    CleanDesktop* desktop =
        CleanDesktop::guard(engine, settings, PowerControl::systemBusAddress(), steadyMs, &app);
    // Without a guard, the system ends sessions its own way, and readiness waits on the lock
    // alone.
    if (desktop) {
        system.endSessionsThrough(desktop);
    }
    tellReadyWhenLocked(screens, desktop, &app);
    // Each change of options is written to the state file at once.
    QObject::connect(&engine, &ClientEngine::optionsChanged, &engine,
                     [&] { saveOptions(engine.options(), settings.statePath); });
    // Each message is stamped with its time of arrival.
    QObject::connect(&link, &ServerLink::received, &engine, [&](const DecodedMessage& m) {
        engine.receive(m, QDateTime::currentDateTime());
    });

    // A port still held by a client that is ending is tried again until it is free.
    QTimer rebind;
    // A success stops retrying and announces the client to the server. A failure is logged and
    // starts the 5 second retry only when it is not already running, so repeated failures log
    // once.
    const auto open = [&] {
        if (link.open(&problem)) {
            rebind.stop();
            qCInfo(lcMain).noquote()
                << "listening; the server is" << settings.serverAddress.toString();
            engine.announce(QDateTime::currentDateTime());
        } else if (!rebind.isActive()) {
            qCWarning(lcMain).noquote() << problem;
            rebind.start(kRebindMs);
        }
    };
    QObject::connect(&rebind, &QTimer::timeout, &app, open);
    // The first try is made at once.
    open();
    return app.exec();
}
