#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <xcb/xcb.h>

#include "core/error.hpp"
#include "platform/types.hpp"
#include "platform/x11/connection.hpp"

// Requests the first surface's window and canvas share.
namespace brivanta::platform::x11 {

// Waits for a checked request and turns its X error into an `unavailable` error with both texts.
Result<void> checked_request(Connection& connection, xcb_void_cookie_t cookie, std::string_view what_zh,
                             std::string_view what_en);

xcb_rectangle_t to_rectangle(const PhysicalRect& rect);

// A rectangle of a window or pixmap as top-down BGRA with alpha 255 (GetImage).
Result<std::vector<std::uint8_t>> read_drawable(Connection& connection, std::uint32_t drawable, const PhysicalRect& rect);

}  // namespace brivanta::platform::x11
