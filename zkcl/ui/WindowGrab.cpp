/*
 * Takes and keeps the X11 keyboard and pointer grabs for one window through the connection Qt's
 * windows use. hold names the window and tries at once. Each attempt asks for both grabs and
 * records which succeeded; while either is missing, it restarts a 50 ms retry timer. When another
 * client has held a device for kDeadline, heldElsewhere fires once, until a full grab, a new
 * window or release resets the report. changed fires whenever either held flag flips, including on
 * release.
 */
#include "ui/WindowGrab.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace zk::cl {
namespace {

Q_LOGGING_CATEGORY(lcGrab, "zkcl.lock")

struct FreeDeleter {
    // XCB replies are allocated with malloc and must be released with free.
    void operator()(void* memory) const { std::free(memory); }
};
template <class T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

// Stands for a missing reply; no XCB grab status has this value.
constexpr int kNoAnswer = -1;

// The grabs go through the connection the windows live on: the X server gives grabbed input
// only to the grabbing connection, and the forms must get their keys.
xcb_connection_t* windowConnection() {
    // Null on any platform other than X11, and then nothing can be grabbed.
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Everything is reported to the grab window (owner_events false), so a key or click meant for
// any other window, the root's shortcuts included, reaches the lock instead.
int grabKeyboard(xcb_connection_t* connection, xcb_window_t window) {
    // Async modes keep events flowing rather than freezing them. The reply call waits for the X
    // server's answer.
    const auto cookie = xcb_grab_keyboard(connection, 0, window, XCB_CURRENT_TIME,
                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    const XcbReply<xcb_grab_keyboard_reply_t> reply(
        xcb_grab_keyboard_reply(connection, cookie, nullptr));
    return reply ? reply->status : kNoAnswer;
}

int grabPointer(xcb_connection_t* connection, xcb_window_t window) {
    constexpr uint16_t kEvents = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                 XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW |
                                 XCB_EVENT_MASK_LEAVE_WINDOW;
    // No confinement window and no cursor: the pointer moves freely and keeps its shape.
    const auto cookie =
        xcb_grab_pointer(connection, 0, window, kEvents, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                         XCB_WINDOW_NONE, XCB_CURSOR_NONE, XCB_CURRENT_TIME);
    const XcbReply<xcb_grab_pointer_reply_t> reply(
        xcb_grab_pointer_reply(connection, cookie, nullptr));
    return reply ? reply->status : kNoAnswer;
}

// Another client has the device; any other failure (the window not yet on the screen) is ours
// and passes with the next try.
bool heldByOther(int status) {
    return status == XCB_GRAB_STATUS_ALREADY_GRABBED || status == XCB_GRAB_STATUS_FROZEN;
}

}  // namespace

WindowGrab::WindowGrab(QObject* parent) : QObject(parent), retry_(new QTimer(this)) {
    retry_->setInterval(kRetry);
    connect(retry_, &QTimer::timeout, this, &WindowGrab::attempt);
}

WindowGrab::~WindowGrab() {
    release();
}

void WindowGrab::hold(QWidget* window) {
    // A new window starts the held-elsewhere clock and report afresh. The same window keeps them,
    // so the deadline counts across repeated holds.
    if (window != window_) {
        window_ = window;
        heldByOtherSince_.invalidate();
        reported_ = false;
    }
    attempt();
}

void WindowGrab::release() {
    // Dropping the window and the timer first keeps a pending retry from grabbing again.
    window_ = nullptr;
    retry_->stop();
    heldByOtherSince_.invalidate();
    reported_ = false;
    // With nothing held there is nothing to ungrab and no change to report.
    if (!keyboard_ && !pointer_) {
        return;
    }
    if (xcb_connection_t* connection = windowConnection()) {
        xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
        xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
        // Sends the ungrabs now instead of whenever Qt next flushes the connection.
        xcb_flush(connection);
    }
    keyboard_ = pointer_ = false;
    Q_EMIT changed();
}

void WindowGrab::attempt() {
    xcb_connection_t* connection = windowConnection();
    if (!connection) {
        // Logged once, since every hold and retry comes back here.
        if (!noDisplayLogged_) {
            noDisplayLogged_ = true;
            qCWarning(lcGrab) << "no X11 display: keyboard and mouse cannot be held";
        }
        return;
    }
    // A hidden or destroyed window cannot be grabbed. The attempt returns without touching the
    // retry timer, so only a later hold tries again.
    if (!window_ || !window_->isVisible()) {
        return;
    }
    const auto window = static_cast<xcb_window_t>(window_->winId());
    const int keyboard = grabKeyboard(connection, window);
    const int pointer = grabPointer(connection, window);
    // Stores the new flag and keeps the old one for the change check below.
    const bool wasKeyboard = std::exchange(keyboard_, keyboard == XCB_GRAB_STATUS_SUCCESS);
    const bool wasPointer = std::exchange(pointer_, pointer == XCB_GRAB_STATUS_SUCCESS);
    if (keyboard_ && pointer_) {
        retry_->stop();
        heldByOtherSince_.invalidate();
        reported_ = false;
    } else {
        retry_->start();
        // Failures that are ours alone, such as a window not yet on the screen, do not count
        // toward the deadline.
        if (!heldByOther(keyboard) && !heldByOther(pointer)) {
            heldByOtherSince_.invalidate();
        } else if (!heldByOtherSince_.isValid()) {
            heldByOtherSince_.start();
            // When the keyboard is held, the mouse is the one missing. When both are missing, the
            // keyboard is named.
            qCWarning(lcGrab) << "another program holds the" << (keyboard_ ? "mouse" : "keyboard")
                              << "; trying again";
        } else if (!reported_ && heldByOtherSince_.elapsed() >= kDeadline.count()) {
            reported_ = true;
            Q_EMIT heldElsewhere();
        }
    }
    if (wasKeyboard != keyboard_ || wasPointer != pointer_) {
        Q_EMIT changed();
    }
}

}  // namespace zk::cl
