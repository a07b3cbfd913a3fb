#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/error.hpp"

namespace brivanta::platform {

// Whether the key with X keycode `keycode` is down right now, as the server's keymap says. The
// server's auto-repeat sends a release and a new press together; a release whose key is already
// down again when it is read belongs to a repeat, not to the user letting go.
core::Result<bool> key_is_down(std::uint32_t keycode);

// For each keysym, whether a key that gives it is down right now (one read of the key map).
core::Result<std::vector<bool>> keysyms_down(std::span<const std::uint32_t> keysyms);

}  // namespace brivanta::platform
