#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/x11/connection.hpp"

namespace brivanta::platform::x11 {

// Every key code that gives `keysym` on this server, first those that give it without a modifier.
Result<std::vector<xcb_keycode_t>> keycodes_for_keysym(Connection& connection, std::uint32_t keysym);

// The same for several keysyms from one read of the keyboard mapping, in the order asked.
Result<std::vector<std::vector<xcb_keycode_t>>> keycodes_for_keysyms(Connection& connection,
                                                                     std::span<const std::uint32_t> keysyms);

}  // namespace brivanta::platform::x11
