/*
 * Finds the keycodes that give a keysym by reading the server's whole keyboard table once and
 * scanning it for each keysym asked.
 */
#include "platform/x11/keyboard_mapping.hpp"

namespace brivanta::platform::x11 {

Result<std::vector<xcb_keycode_t>> keycodes_for_keysym(Connection& connection, std::uint32_t keysym) {
    BRIVANTA_TRY(auto codes, keycodes_for_keysyms(connection, std::span(&keysym, 1)));
    // The call returns one list per keysym, possibly empty, so front() exists.
    return std::move(codes.front());
}

Result<std::vector<std::vector<xcb_keycode_t>>> keycodes_for_keysyms(Connection& connection,
                                                                     std::span<const std::uint32_t> keysyms) {
    auto* c = connection.raw();
    const auto* setup = xcb_get_setup(c);
    const std::uint8_t first = setup->min_keycode;
    // The usual range 8 to 255 gives 248, which fits the request's 8-bit count.
    const auto count = static_cast<std::uint8_t>(setup->max_keycode - first + 1);
    auto reply = own(xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, first, count), nullptr));
    if (!reply) {
        BRIVANTA_TRY_VOID(connection.check_alive());
        return core::Error::unavailable({"无法读取键盘映射", "Cannot read the keyboard mapping"});
    }
    const auto* syms = xcb_get_keyboard_mapping_keysyms(reply.get());
    const int per_code = reply->keysyms_per_keycode;
    std::vector<std::vector<xcb_keycode_t>> found;
    for (const std::uint32_t keysym : keysyms) {
        std::vector<xcb_keycode_t> plain;
        std::vector<xcb_keycode_t> shifted;
        for (int code = 0; code < count; ++code) {
            for (int level = 0; level < per_code; ++level) {
                if (syms[code * per_code + level] != keysym) continue;
                (level == 0 ? plain : shifted).push_back(static_cast<xcb_keycode_t>(first + code));
                // Stopping at the first matching level lists a keycode once, even if it repeats
                // the keysym on several levels.
                break;
            }
        }
        // Keycodes that give the keysym only on a higher level are returned just when none gives
        // it at level 0.
        found.push_back(plain.empty() ? std::move(shifted) : std::move(plain));
    }
    return found;
}

}  // namespace brivanta::platform::x11
