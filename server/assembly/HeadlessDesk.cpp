/*
 * Runs the server without windows. The constructor attaches a HeadlessUi to the core, writes every
 * console event to the log, and wires two timers: the 5-second tick, which is guarded against
 * re-entry, and a 100 ms poll of the flag that the signal handler sets. run() installs the
 * handlers, logs on through the core's logon action, starts the tick and, when a seed was given,
 * the scripted operator, then enters the event loop. The run ends in stopOnRequest with kStopped,
 * or when the core asks the ui to quit, which gives kEndedByServer unless a stop is already under
 * way.
 */
#include "assembly/HeadlessDesk.h"

#include "assembly/HeadlessLog.h"

#include <QCoreApplication>
#include <csignal>

namespace zk {

namespace {

// The window's tick: the same interval as the main window's computer list.
constexpr int kTickMs = 5000;
// The handler only sets a flag, and this poll acts on it, so the stop itself runs on the event
// loop and not inside the signal handler.
constexpr int kTermPollMs = 100;

// A volatile sig_atomic_t is the object type a signal handler may portably write.
volatile std::sig_atomic_t termRequested = 0;

extern "C" void onTerm(int) {
    termRequested = 1;
}

}  // namespace

HeadlessDesk::HeadlessDesk(const Clock& clock, ZkRegistry registry, Options options)
    : options_(std::move(options)),
      server_(clock, std::move(registry), beeper_),
      ui_(server_.core(), options_.logon) {
    ZKServerCore& core = server_.core();
    // The core reaches the ui through this pointer; the destructor sets it back to null before ui_
    // is destroyed.
    core.setUi(&ui_);
    QObject::connect(&core.console(), &TConsole::eventAdded, &core.console(),
                     [](int, int, const QString& text) { logLine("event", text); });
    ui_.onTickRunning([this](bool running) {
        if (running) {
            tick_.start();
        } else {
            tick_.stop();
        }
    });
    // stopping_ tells a quit that follows our own stop apart from one the core starts by itself.
    ui_.onQuit([this] { QCoreApplication::exit(stopping_ ? kStopped : kEndedByServer); });
    tick_.setInterval(kTickMs);
    QObject::connect(&tick_, &QTimer::timeout, [this] {
        // An error shown during a tick must not let another tick in, as in the window.
        if (inTick_) {
            return;
        }
        inTick_ = true;
        // inTick_ is cleared only after the tick returns, so a timeout that fires while an error
        // is shown returns at once.
        server_.core().guarded([this] { server_.core().tick(); });
        inTick_ = false;
    });
    termWatch_.setInterval(kTermPollMs);
    QObject::connect(&termWatch_, &QTimer::timeout, [this] {
        if (termRequested) {
            stopOnRequest();
        }
    });
}

HeadlessDesk::~HeadlessDesk() {
    // Runs before any member is destroyed, so the core never keeps a pointer to the destroyed ui_.
    server_.core().setUi(nullptr);
}

bool HeadlessDesk::loggedOn() {
    ZKServerCore& core = server_.core();
    // A connection without a user name counts as a failed logon.
    return core.gateway().IsConnected() && !core.userName().isEmpty();
}

int HeadlessDesk::run() {
    // A signal that arrives during the synchronous logon leaves the flag set, and the poll acts on
    // it once the event loop runs.
    std::signal(SIGTERM, onTerm);
    std::signal(SIGINT, onTerm);
    termWatch_.start();
    server_.core().runAction(Action::evLogon);
    if (!loggedOn()) {
        logErrorLine("error", QStringLiteral("logon failed"));
        return kLogonFailed;
    }
    logLine("ready", server_.core().userName());
    tick_.start();
    if (options_.playSeed) {
        // The same seed gives the same sequence of random choices.
        operator_ = std::make_unique<ScriptedOperator>(server_, *options_.playSeed, options_.pace);
        operator_->start();
    }
    return QCoreApplication::exec();
}

void HeadlessDesk::stopOnRequest() {
    // Stopping the poll first keeps a second signal from running this stop again.
    termWatch_.stop();
    // Set before evExit so that the quit handler exits with kStopped, not kEndedByServer.
    stopping_ = true;
    tick_.stop();
    if (operator_) {
        operator_->stop();
        logLine("summary", operator_->summary());
    }
    // Logs out as the menu's exit does, which then quits through the ui.
    server_.core().runAction(Action::evExit);
    // Exits with kStopped even when the exit action did not reach quitApplication.
    QCoreApplication::exit(kStopped);
}

}  // namespace zk
