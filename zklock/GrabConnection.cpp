#include "zklock/GrabConnection.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace zk {
namespace {

struct FreeDeleter {
    void operator()(void* memory) const { std::free(memory); }
};
template <class T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

// A customer who holds a mouse button or keeps a menu open has a grab of his own for a moment;
// the lock waits that out briefly instead of failing at once.
constexpr int kGrabAttempts = 10;
constexpr auto kGrabRetryPause = std::chrono::milliseconds(50);

constexpr xcb_window_t kNoWindow = XCB_WINDOW_NONE;

// Under Wayland the compositor owns the input devices. An X server beside it (XWayland) sees only
// input aimed at its own windows, so a grab there would leave the desktop usable.
bool waylandSession() {
    const char* waylandDisplay = std::getenv("WAYLAND_DISPLAY");
    const char* sessionType = std::getenv("XDG_SESSION_TYPE");
    return (waylandDisplay != nullptr && *waylandDisplay != '\0') ||
           (sessionType != nullptr && std::strcmp(sessionType, "wayland") == 0);
}

bool servedByXWayland(xcb_connection_t* connection) {
    static constexpr char kName[] = "XWAYLAND";
    const auto cookie = xcb_query_extension(connection, sizeof kName - 1, kName);
    const XcbReply<xcb_query_extension_reply_t> reply(
        xcb_query_extension_reply(connection, cookie, nullptr));
    return reply != nullptr && reply->present != 0;
}

xcb_window_t rootWindow(xcb_connection_t* connection, int screenNumber) {
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    return screens.rem > 0 ? screens.data->root : kNoWindow;
}

}  // namespace

std::unique_ptr<GrabConnection> GrabConnection::open() {
    if (waylandSession()) {
        return nullptr;
    }
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    const xcb_window_t root =
        xcb_connection_has_error(connection) ? kNoWindow : rootWindow(connection, screenNumber);
    if (root == kNoWindow || servedByXWayland(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    // A program the host starts must not inherit the socket and keep the grabs alive after the
    // host has ended.
    const int socket = xcb_get_file_descriptor(connection);
    fcntl(socket, F_SETFD, fcntl(socket, F_GETFD) | FD_CLOEXEC);
    const int stopSignal = eventfd(0, EFD_CLOEXEC);
    if (stopSignal < 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<GrabConnection>(new GrabConnection(connection, root, stopSignal));
}

GrabConnection::GrabConnection(xcb_connection_t* connection, xcb_window_t root, int stopSignal)
    : connection_(connection),
      owner_(getpid()),
      root_(root),
      stopSignal_(stopSignal),
      drain_([this] { dropIncomingEvents(); }) {}

GrabConnection::~GrabConnection() {
    const std::uint64_t stop = 1;
    while (write(stopSignal_, &stop, sizeof stop) < 0 && errno == EINTR) {
    }
    drain_.join();
    close(stopSignal_);
    xcb_disconnect(connection_);
}

bool GrabConnection::grab(Device device) {
    for (int attempt = 1; attempt <= kGrabAttempts; ++attempt) {
        const int status = requestGrab(device);
        if (status == XCB_GRAB_STATUS_SUCCESS) {
            return true;
        }
        if (status != XCB_GRAB_STATUS_ALREADY_GRABBED && status != XCB_GRAB_STATUS_FROZEN) {
            return false;
        }
        if (attempt < kGrabAttempts) {
            std::this_thread::sleep_for(kGrabRetryPause);
        }
    }
    return false;
}

int GrabConnection::requestGrab(Device device) {
    if (device == Device::Keyboard) {
        const auto cookie = xcb_grab_keyboard(connection_, 0, root_, XCB_CURRENT_TIME,
                                              XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        const XcbReply<xcb_grab_keyboard_reply_t> reply(
            xcb_grab_keyboard_reply(connection_, cookie, nullptr));
        return reply ? reply->status : -1;
    }
    // With no event mask the locked pointer's events go nowhere, not even to this connection.
    const auto cookie =
        xcb_grab_pointer(connection_, 0, root_, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                         XCB_WINDOW_NONE, XCB_CURSOR_NONE, XCB_CURRENT_TIME);
    const XcbReply<xcb_grab_pointer_reply_t> reply(
        xcb_grab_pointer_reply(connection_, cookie, nullptr));
    return reply ? reply->status : -1;
}

void GrabConnection::ungrab(Device device) {
    const xcb_void_cookie_t cookie =
        device == Device::Keyboard ? xcb_ungrab_keyboard_checked(connection_, XCB_CURRENT_TIME)
                                   : xcb_ungrab_pointer_checked(connection_, XCB_CURRENT_TIME);
    // An ungrab has no error of its own; the check is the round trip after which the server has
    // handled it. A connection that broke meanwhile has lost its grabs with it.
    std::free(xcb_request_check(connection_, cookie));
}

bool GrabConnection::broken() const {
    return xcb_connection_has_error(connection_) != 0;
}

bool GrabConnection::ownedByThisProcess() const {
    return getpid() == owner_;
}

void GrabConnection::dropIncomingEvents() {
    pollfd watched[] = {{xcb_get_file_descriptor(connection_), POLLIN, 0},
                        {stopSignal_, POLLIN, 0}};
    while (!broken()) {
        if (poll(watched, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (watched[1].revents != 0) {
            return;
        }
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            std::free(event);
        }
    }
}

}  // namespace zk
