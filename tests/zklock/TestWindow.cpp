/*
 * Opens an X connection of its own through xcb and creates a screen-sized window that selects key
 * and button presses. It maps the window and gives it the input focus; ready_ is true only if that
 * focus request drew no error. takeInput counts the presses queued since the last call after a
 * round trip. The grab methods let the window act as a competing client that holds the keyboard or
 * the pointer.
 */
#include "zklock/TestWindow.h"

#include <cstdlib>

namespace zk::test {

TestWindow::TestWindow() : connection_(xcb_connect(nullptr, nullptr)) {
    // On a failed connection no window is created and ready_ stays false. The destructor still
    // disconnects, which xcb expects even for a connection in error.
    if (xcb_connection_has_error(connection_)) {
        return;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    const uint32_t events = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0,
                      screen->width_in_pixels, screen->height_in_pixels, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK,
                      &events);
    xcb_map_window(connection_, window_);
    // No window manager runs on the virtual display: the window is viewable once mapped.
    xcb_generic_error_t* error = xcb_request_check(
        connection_, xcb_set_input_focus_checked(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window_,
                                                 XCB_CURRENT_TIME));
    // xcb_request_check waits for the server's answer, so ready_ reflects the focus the server
    // actually set.
    ready_ = error == nullptr;
    std::free(error);
}

TestWindow::~TestWindow() {
    xcb_disconnect(connection_);
}

void TestWindow::roundTrip() {
    // A request that has a reply makes the server handle everything queued before it. The reply
    // itself is only freed.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

TestWindow::Input TestWindow::takeInput() {
    roundTrip();
    Input input;
    // xcb_poll_for_queued_event reads only events already buffered, so the loop ends without
    // blocking once the queue is empty.
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(connection_)) {
        // The top bit marks events delivered through SendEvent. Masking it off counts those
        // presses like any other.
        switch (event->response_type & ~0x80) {
            case XCB_KEY_PRESS:
                ++input.keys;
                break;
            case XCB_BUTTON_PRESS:
                ++input.clicks;
                break;
        }
        std::free(event);
    }
    return input;
}

bool TestWindow::grabKeyboard() {
    auto* reply =
        xcb_grab_keyboard_reply(connection_,
                                xcb_grab_keyboard(connection_, 0, window_, XCB_CURRENT_TIME,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                nullptr);
    // A null reply, as on a connection error, counts as refused.
    const bool granted = reply != nullptr && reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    return granted;
}

bool TestWindow::grabPointer() {
    auto* reply = xcb_grab_pointer_reply(
        connection_,
        xcb_grab_pointer(connection_, 0, window_, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC,
                         XCB_WINDOW_NONE, XCB_CURSOR_NONE, XCB_CURRENT_TIME),
        nullptr);
    const bool granted = reply != nullptr && reply->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(reply);
    return granted;
}

void TestWindow::ungrab() {
    xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
    xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
    // The round trip makes sure both ungrabs have reached the server before the caller goes on.
    roundTrip();
}

}  // namespace zk::test
