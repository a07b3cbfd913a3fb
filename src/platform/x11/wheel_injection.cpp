/*
 * Turns one wheel notch into a faked press and release of the matching pointer button through
 * XTest.
 */
#include "platform/wheel_injection.hpp"

#include <cstdlib>

#include <xcb/xtest.h>

#include "platform/x11/connection.hpp"

namespace brivanta::platform {

using x11::Connection;

Result<void> post_wheel_notch(WheelDirection direction) {
    BRIVANTA_TRY(auto* connection, Connection::for_this_thread());
    xcb_connection_t* c = connection->raw();
    // The core protocol's wheel buttons: 4 up, 5 down, 6 left, 7 right.
    std::uint8_t button = 5;
    switch (direction) {
        case WheelDirection::down: button = 5; break;
        case WheelDirection::up: button = 4; break;
        case WheelDirection::left: button = 6; break;
        case WheelDirection::right: button = 7; break;
    }
    // Both requests go out before either is checked, so a notch costs no round trip between press
    // and release. Button events ignore the root and coordinates, so those stay zero and the
    // pointer does not move.
    const auto press = xcb_test_fake_input_checked(c, XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    const auto release = xcb_test_fake_input_checked(c, XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    for (const auto cookie : {press, release}) {
        // The check waits for the server; a non-null error is heap memory that the caller must
        // free.
        if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
            free(error);
            return core::Error::unavailable({"无法发送滚轮输入（XTest）", "Sending wheel input failed (XTest)"});
        }
    }
    return core::ok();
}

}  // namespace brivanta::platform
