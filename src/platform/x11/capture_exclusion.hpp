#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.hpp"
#include "platform/x11/connection.hpp"

namespace brivanta::platform::x11 {

// After the root's pixels of `area` were read into `pixels` (B, G, R, x rows `stride` bytes
// apart): under a compositor, the parts under windows marked excluded are composed again from
// the root background and every other viewable top-level window, bottom first. Without a
// compositor or a marked window there, the pixels stay as read; so they do when the composition
// cannot be made (a window that went away meanwhile is only left out of it).
void leave_out_excluded_windows(Connection& connection, PhysicalRect area, std::uint8_t* pixels,
                                std::size_t stride);

// The same for a copy of `area` that the server made into `target` (root depth) at (x, y); the
// composed parts are in `target` when it returns.
void leave_out_excluded_windows(Connection& connection, PhysicalRect area, xcb_drawable_t target,
                                xcb_gcontext_t gc, std::int32_t x, std::int32_t y);

} // namespace brivanta::platform::x11
