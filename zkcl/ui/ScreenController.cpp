/*
 * Puts the engine's view on the screens and keeps it there. Each viewChanged calls render. A
 * locked view covers every screen with a lock window and hands the keyboard and pointer grab to
 * the window with the forms. An unlocked view releases the grab first, hides the lock windows and
 * shows the session panel. A one-second timer gives the engine its clock, refreshes the countdown
 * or the panel, and renews the grab. Adding or removing a screen rebuilds all lock windows. A
 * summary line is logged only when mode, grab or clock state changes.
 */
#include "ui/ScreenController.h"

#include "core/ClientEngine.h"
#include "ui/AccountPage.h"
#include "ui/LockWindow.h"
#include "ui/LogonPage.h"
#include "ui/SessionPanel.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QTimer>

namespace zk::cl {
namespace {

Q_LOGGING_CATEGORY(lcScreen, "zkcl.screen")

const char* modeName(ClientView::Mode mode) {
    switch (mode) {
        case ClientView::Mode::Locked:
            return "locked";
        case ClientView::Mode::Logon:
            return "logon";
        case ClientView::Mode::Account:
            return "account";
        case ClientView::Mode::Unlocked:
            return "unlocked";
    }
    // Reached only for a value outside the four named modes.
    return "?";
}

}  // namespace

ScreenController::ScreenController(ClientEngine& engine, const ClientTexts& texts, QObject* parent)
    : QObject(parent),
      engine_(engine),
      texts_(texts),
      panel_(new SessionPanel(texts)),
      timer_(new QTimer(this)) {
    connect(&engine_, &ClientEngine::viewChanged, this, &ScreenController::render);
    connect(panel_, &SessionPanel::stop, &engine_, &ClientEngine::stopSession);
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // Each change in the screen set throws the old windows away, and their connections with them,
    // then makes one window per screen anew.
    connect(app, &QGuiApplication::screenAdded, this, &ScreenController::rebuildLockWindows);
    connect(app, &QGuiApplication::screenRemoved, this, &ScreenController::rebuildLockWindows);
    connect(timer_, &QTimer::timeout, this, &ScreenController::tick);
    connect(&grab_, &WindowGrab::changed, this, &ScreenController::logLine);
    connect(&grab_, &WindowGrab::changed, this, &ScreenController::lockHeldChanged);
    connect(&grab_, &WindowGrab::heldElsewhere, &engine_, &ClientEngine::inputHeldElsewhere);
    // The first tick comes a second from now. The rebuild below renders the engine's current view
    // at once.
    timer_->start(1000);
    rebuildLockWindows();
}

ScreenController::~ScreenController() {
    // The grab lets go as it is destroyed, after this object's members: nothing here may hear it.
    disconnect(&grab_, nullptr, this, nullptr);
    // The panel was made without a Qt parent, so it is deleted here by hand.
    qDeleteAll(lockWindows_);
    delete panel_;
}

void ScreenController::setFixedMessage(const QString& text) {
    fixedMessage_ = text;
    // Renders at once, so the new text appears without waiting for a change in the engine's view.
    render();
}

void ScreenController::rebuildLockWindows() {
    qDeleteAll(lockWindows_);
    lockWindows_.clear();
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (QScreen* screen : QGuiApplication::screens()) {
        // Only the primary screen's window gets the forms. Only a window whose logonPage is
        // non-null is wired to the engine, and its account page is wired in the same branch.
        auto* window = new LockWindow(texts_, screen, screen == primary);
        if (LogonPage* logon = window->logonPage()) {
            connect(logon, &LogonPage::logOn, &engine_, &ClientEngine::logOn);
            connect(logon, &LogonPage::cancel, &engine_, &ClientEngine::leave);
            connect(window->accountPage(), &AccountPage::askCost, &engine_, &ClientEngine::askCost);
            connect(window->accountPage(), &AccountPage::order, &engine_, &ClientEngine::order);
            connect(window->accountPage(), &AccountPage::buyPacket, &engine_,
                    &ClientEngine::buyPacket);
            connect(window->accountPage(), &AccountPage::leave, &engine_, &ClientEngine::leave);
        }
        lockWindows_ << window;
    }
    // New windows take the current view at once, and the grab moves to the new main window.
    render();
}

void ScreenController::render() {
    const ClientView& view = engine_.view();
    if (view.locked()) {
        panel_->hide();
        for (LockWindow* window : lockWindows_) {
            window->cover();
            window->render(view, fixedMessage_);
        }
        // Called on every render even for the same window, because WindowGrab::hold grabs anew
        // each time.
        grab_.hold(mainLockWindow());
    } else {
        // The lock windows go first: the customer waits for nothing else.
        grab_.release();
        for (LockWindow* window : lockWindows_) {
            window->hide();
        }
        // The panel is rendered before it is shown, so its size and corner position are already
        // set.
        panel_->render(view, QDateTime::currentDateTime());
        panel_->show();
    }
    logLine();
}

void ScreenController::tick() {
    const QDateTime now = QDateTime::currentDateTime();
    // The engine and the countdown use the same instant, so they agree on the seconds left.
    engine_.tick(now);
    const ClientView& view = engine_.view();
    if (view.locked()) {
        // With no valid deadline the countdown is empty and hidden. A deadline 42 seconds ahead
        // shows closesIn with 42. A deadline already past shows 0 rather than a negative count.
        const QString countdown =
            view.screenDeadline.isValid()
                ? texts_.closesIn.arg(qMax<qint64>(0, now.secsTo(view.screenDeadline)))
                : QString();
        for (LockWindow* window : lockWindows_) {
            window->setCountdown(countdown);
            // Something may have been put above the lock; a popup of our own form may stay.
            if (!QApplication::activePopupWidget()) {
                window->raise();
            }
        }
        // Renewing the grab every second brings back a grab that something else took in the
        // meantime.
        grab_.hold(mainLockWindow());
    } else {
        panel_->render(view, now);
        // Keeps the panel above windows the customer opened during the session.
        panel_->raise();
    }
}

// The window with the forms: the keys typed into them come through the grab.
LockWindow* ScreenController::mainLockWindow() const {
    for (LockWindow* window : lockWindows_) {
        if (window->logonPage()) {
            return window;
        }
    }
    // With no forms window the first window is used. An empty list gives nullptr, and WindowGrab's
    // attempt does nothing for it.
    return lockWindows_.value(0);
}

void ScreenController::logLine() {
    // One line per change of what the customer sees, for the club's staff and for the tests.
    const ClientView& view = engine_.view();
    // Produces lines such as "logon keyboard=1 mouse=1 black=0 clock=run stop=0"; clock reads
    // "left" when the view has an end time.
    const QString line =
        QStringLiteral("%1 keyboard=%2 mouse=%3 black=%4 clock=%5 stop=%6")
            .arg(QLatin1String(modeName(view.mode)))
            .arg(grab_.keyboardHeld() ? 1 : 0)
            .arg(grab_.pointerHeld() ? 1 : 0)
            .arg(view.black ? 1 : 0)
            .arg(view.endsAt.isValid() ? QLatin1String("left") : QLatin1String("run"))
            .arg(view.ownSession ? 1 : 0);
    // This runs on every render and on every grab change, so an unchanged line is dropped.
    if (line != lastLogged_) {
        lastLogged_ = line;
        qCInfo(lcScreen).noquote() << "screen:" << line;
    }
}

}  // namespace zk::cl
