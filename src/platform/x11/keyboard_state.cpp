/*
 * Reduces one snapshot of the keyboard to two answers: whether Escape is held, and whether at
 * least one of the listed modifier keys is. The listed keysyms are resolved to keycodes and looked
 * up in the server's key bitmap.
 */
#include "platform/keyboard_state.hpp"

#include <array>
#include <cstdint>

#include "platform/x11/connection.hpp"
#include "platform/x11/keyboard_mapping.hpp"

namespace brivanta::platform {

namespace {

// Escape first, then Shift, Control, Alt and Super, left and right.
constexpr std::array<std::uint32_t, 9> kKeys = {0xff1b, 0xffe1, 0xffe2, 0xffe3, 0xffe4, 0xffe9, 0xffea, 0xffeb, 0xffec};

bool any_down(const std::uint8_t* keys, const std::vector<xcb_keycode_t>& codes) {
    for (const xcb_keycode_t code : codes) {
        // Each byte covers eight keycodes: keycode 9 is bit 1 of byte 1.
        if ((keys[code / 8] >> (code % 8)) & 1) return true;
    }
    return false;
}

}  // namespace

core::Result<EscapeKeyState> read_escape_key_state() {
    BRIVANTA_TRY(x11::Connection * connection, x11::Connection::for_this_thread());
    auto* c = connection->raw();
    auto keymap = x11::own(xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr));
    if (!keymap) {
        BRIVANTA_TRY_VOID(connection->check_alive());
        return core::Error::unavailable({"无法读取键盘状态", "Cannot read the keyboard state"});
    }
    BRIVANTA_TRY(const auto codes, x11::keycodes_for_keysyms(*connection, kKeys));
    EscapeKeyState state;
    // The lists follow the order of kKeys, so the first is Escape's and the rest are modifiers.
    state.escape = any_down(keymap->keys, codes.front());
    for (std::size_t i = 1; i < codes.size(); ++i) {
        if (any_down(keymap->keys, codes[i])) state.modifier = true;
    }
    return state;
}

}  // namespace brivanta::platform
