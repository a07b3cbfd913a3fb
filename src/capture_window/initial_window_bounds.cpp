/*
 * Centres a starting rectangle of limited size in a display's logical rectangle, and gives none
 * when the display's values cannot yield a usable one.
 */
#include "capture_window/initial_window_bounds.hpp"

#include <algorithm>
#include <cmath>

namespace brivanta::capture_window {

std::optional<core::RectF> initial_window_bounds(const core::RectF& display) {
    const auto finite = [](float value) { return std::isfinite(value); };
    // The edges are tested as sums because two finite floats can still add up to infinity.
    if (!finite(display.x) || !finite(display.y) || !finite(display.width) || !finite(display.height) ||
        !finite(display.x + display.width) || !finite(display.y + display.height)) {
        return std::nullopt;
    }
    if (display.width < 1.0f || display.height < 1.0f) return std::nullopt;
    const float width = std::min(display.width, kInitialWindowWidth);
    const float height = std::min(display.height, kInitialWindowHeight);
    // A 1920 × 1080 display at 0, 0 gives 320 × 240 at 800, 420.
    const core::RectF bounds{display.x + (display.width - width) / 2.0f, display.y + (display.height - height) / 2.0f,
                             width, height};
    if (!finite(bounds.x) || !finite(bounds.y)) return std::nullopt;
    return bounds;
}

}  // namespace brivanta::capture_window
