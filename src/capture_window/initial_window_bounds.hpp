#pragma once

#include <optional>

#include "core/geometry.hpp"

namespace brivanta::capture_window {

// The largest first size of the capture window, in logical pixels.
inline constexpr float kInitialWindowWidth = 320.0f;
inline constexpr float kInitialWindowHeight = 240.0f;

// Where the capture window is created before it is moved over the whole desktop: at most
// 320 × 240 logical pixels, centred in the primary display (`display`, logical pixels). None
// when a value or a right or bottom edge is not finite, or the display is less than 1 × 1.
std::optional<core::RectF> initial_window_bounds(const core::RectF& display);

}  // namespace brivanta::capture_window
