/*
 * Tells whether keys are held at this moment by fetching the server's key bitmap, which has one
 * bit per keycode. One function takes a keycode directly; the other first resolves keysyms through
 * the keyboard mapping and tests them all against a single bitmap.
 */
#include "platform/key_state.hpp"

#include <xcb/xcb.h>

#include <algorithm>

#include "platform/x11/connection.hpp"
#include "platform/x11/keyboard_mapping.hpp"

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
    // Keycode 38 is bit 6 of byte 4, since 38 / 8 = 4 and 38 % 8 = 6.
    return (reply->keys[keycode / 8] >> (keycode % 8) & 1) != 0;
}

core::Result<std::vector<bool>> keysyms_down(std::span<const std::uint32_t> keysyms) {
    BRIVANTA_TRY(auto* connection, x11::Connection::for_this_thread());
    BRIVANTA_TRY(const auto keycodes, x11::keycodes_for_keysyms(*connection, keysyms));
    auto* c = connection->raw();
    auto reply = x11::own(xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr));
    if (!reply) {
        BRIVANTA_TRY_VOID(connection->check_alive());
        return core::Error::io({"读取键盘状态失败", "Reading the keyboard state failed"});
    }
    std::vector<bool> down;
    for (const auto& codes : keycodes) {
        // The answers keep the order of keysyms. A keysym that no key gives has an empty list and
        // counts as not down.
        down.push_back(std::any_of(codes.begin(), codes.end(), [&reply](xcb_keycode_t code) {
            return (reply->keys[code / 8] >> (code % 8) & 1) != 0;
        }));
    }
    return down;
}

}  // namespace brivanta::platform
