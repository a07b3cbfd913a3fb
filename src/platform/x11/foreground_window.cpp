/*
 * Asks the X server's root window which window is active; an absent or malformed property gives
 * window 0, while a lost connection is an error.
 */
#include "platform/foreground_window.hpp"

#include <xcb/xcb.h>

#include "platform/x11/connection.hpp"

namespace brivanta::platform {

core::Result<NativeWindow> foreground_window() {
    BRIVANTA_TRY(auto* connection, x11::Connection::for_this_thread());
    BRIVANTA_TRY(const auto active, connection->atom("_NET_ACTIVE_WINDOW"));
    auto* c = connection->raw();
    auto reply = x11::own(xcb_get_property_reply(
        c, xcb_get_property(c, 0, connection->root(), active, XCB_ATOM_WINDOW, 0, 1), nullptr));
    if (!reply) {
        BRIVANTA_TRY_VOID(connection->check_alive());
        return NativeWindow{0};
    }
    // An unset property arrives as type None with no data, so it ends here too.
    if (reply->type != XCB_ATOM_WINDOW || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) {
        return NativeWindow{0};
    }
    return *static_cast<const NativeWindow*>(xcb_get_property_value(reply.get()));
}

}  // namespace brivanta::platform
