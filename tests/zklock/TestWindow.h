#pragma once

#include <xcb/xcb.h>

namespace zk::test {

// A window that covers the whole virtual screen and has the keyboard focus, on a connection of
// its own, so that every keystroke and click that is not locked away lands in it.
class TestWindow {
public:
    struct Input {
        int keys = 0;
        int clicks = 0;
    };

    TestWindow();
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    bool ready() const { return ready_; }
    // The key and button presses that reached the window since the last call. Input sent before
    // the call has been handled by the server, so nothing sent earlier can arrive later.
    Input takeInput();
    // Grabs as another client would; true when the server granted it.
    bool grabKeyboard();
    bool grabPointer();
    void ungrab();

private:
    // Returns once the server has handled everything sent before, by this client and others.
    void roundTrip();

    xcb_connection_t* connection_;
    xcb_window_t window_ = XCB_WINDOW_NONE;
    bool ready_ = false;
};

}  // namespace zk::test
