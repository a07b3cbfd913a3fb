#include "platform/key_state.hpp"

#include <xcb/xcb.h>

#include "platform/x11/connection.hpp"

namespace brivanta::platform {

core::Result<bool> key_is_down(std::uint32_t keycode) {
    // X keycodes run from 8 to 255; synthetic events carry 0.
    if (keycode < 8 || keycode > 255) return false;
    BRIVANTA_TRY(auto* connection, x11::Connection::for_this_thread());
    auto* c = connection->raw();
    auto reply = x11::own(xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr));
    if (!reply) {
        BRIVANTA_TRY_VOID(connection->check_alive());
        return false;
    }
    return (reply->keys[keycode / 8] >> (keycode % 8) & 1) != 0;
}

}  // namespace brivanta::platform
