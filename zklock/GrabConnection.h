#pragma once

#include "zklock/Device.h"

#include <sys/types.h>

#include <memory>
#include <thread>

#include <xcb/xcb.h>

namespace zk {

// One connection to the X11 display that holds the grabs. The server sends the grabbed keystrokes
// to this connection; a thread reads and drops them so that they never pile up in the server or
// in the socket. Closing the connection, or the end of the process, releases whatever it holds.
class GrabConnection {
public:
    // Null when there is no X11 display to lock: no DISPLAY, an unreachable one, or a Wayland
    // session.
    static std::unique_ptr<GrabConnection> open();
    ~GrabConnection();
    GrabConnection(const GrabConnection&) = delete;
    GrabConnection& operator=(const GrabConnection&) = delete;

    // Takes the device for this connection alone; false when another client keeps it.
    bool grab(Device device);
    // Returns once the server has handed the device back.
    void ungrab(Device device);
    // True when the server has closed the connection, which ends its grabs too.
    bool broken() const;
    // False in a child made by fork: the connection and its grabs stay the parent's.
    bool ownedByThisProcess() const;

private:
    GrabConnection(xcb_connection_t* connection, xcb_window_t root, int stopSignal);
    // The server's answer to one grab request: an XCB_GRAB_STATUS value, or -1 for no answer.
    int requestGrab(Device device);
    void dropIncomingEvents();

    xcb_connection_t* connection_;
    pid_t owner_;
    xcb_window_t root_;
    int stopSignal_;
    std::thread drain_;
};

}  // namespace zk
