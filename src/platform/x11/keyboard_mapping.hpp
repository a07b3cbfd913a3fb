#pragma once

#include <cstdint>
#include <vector>

#include "platform/x11/connection.hpp"

namespace brivanta::platform::x11 {

// Every key code that gives `keysym` on this server, first those that give it without a modifier.
Result<std::vector<xcb_keycode_t>> keycodes_for_keysym(Connection& connection, std::uint32_t keysym);

}  // namespace brivanta::platform::x11
