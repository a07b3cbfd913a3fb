/*
 * Works out where pin windows go on a screen, using 64-bit arithmetic for edges and narrowing only
 * the final coordinates. One path scales a long image and centres it; the other two move a window
 * of known size, either keeping a strip of it visible or keeping the whole of it on the work area.
 */
#include "pin/content/pin_placement.hpp"

#include <algorithm>
#include <cmath>

namespace brivanta::pin {
namespace {

constexpr std::int64_t kVisible = 32;

// The upper bound first, then the lower: the lower bound wins when they cross.
std::int32_t keep_visible(std::int64_t value, std::int64_t lowest, std::int64_t highest) {
    return static_cast<std::int32_t>(std::max(lowest, std::min(value, highest)));
}

// The limits apply to each side separately, so a very thin image can lose its proportions.
std::int64_t fitted_side(std::uint32_t side, double scale) {
    return std::clamp<std::int64_t>(std::llround(static_cast<double>(side) * scale), 24, 30000);
}

// Centred on the span [start, start + length), then kept inside the work span (never before its
// start, also when the window is longer).
std::int32_t centred_within(std::int64_t start, std::int64_t length, std::int64_t size, std::int64_t work_start,
                            std::int64_t work_length) {
    const std::int64_t centred = start + (length - size) / 2;
    const std::int64_t highest = std::max(work_start, work_start + work_length - size);
    return static_cast<std::int32_t>(std::clamp(centred, work_start, highest));
}

}  // namespace

ScreenPoint fit_window_in_work_area(std::uint32_t width, std::uint32_t height, bool horizontal,
                                    const ScreenRect& source, const ScreenRect& work_area) {
    // A work area under 32 pixels leaves no room, and the scale then falls to its floor of 0.0001.
    const double room_x = work_area.width >= kVisible ? static_cast<double>(work_area.width - kVisible) : 0.0;
    const double room_y = work_area.height >= kVisible ? static_cast<double>(work_area.height - kVisible) : 0.0;
    // Treating a zero side as 1 avoids dividing by zero. An 800 x 10000 image on a 1920 x 1080
    // work area gets 1048 / 10000 = 0.1048, hence a window of 84 x 1048.
    const double scale = std::clamp(std::min(room_x / std::max(width, 1u), room_y / std::max(height, 1u)), 0.0001, 1.0);
    const std::int64_t w = fitted_side(std::max(width, 1u), scale);
    const std::int64_t h = fitted_side(std::max(height, 1u), scale);
    const ScreenRect& across_x = horizontal ? work_area : source;
    const ScreenRect& across_y = horizontal ? source : work_area;
    return {centred_within(across_x.x, across_x.width, w, work_area.x, work_area.width),
            centred_within(across_y.y, across_y.height, h, work_area.y, work_area.height)};
}

ScreenRect clamp_pin_placement(ScreenRect window, const ScreenRect& work_area, ExactPosition exact) {
    if (exact == ExactPosition::yes) return window;
    const std::int64_t left = work_area.x;
    const std::int64_t top = work_area.y;
    // A window 200 wide with the work area starting at 0 may go left to -168, which leaves 32
    // columns showing.
    const std::int64_t lowest_x = window.width > kVisible ? left - (window.width - kVisible) : left;
    window.x = keep_visible(window.x, lowest_x, left + work_area.width - kVisible);
    window.y = keep_visible(window.y, top, top + work_area.height - kVisible);
    return window;
}

ScreenRect keep_pin_on_work_area(ScreenRect window, const ScreenRect& work_area) {
    const auto along = [](std::int64_t value, std::int64_t size, std::int64_t start, std::int64_t length) {
        // The inner maximum keeps the upper bound from dropping below the start, as std::clamp
        // requires ordered bounds.
        return static_cast<std::int32_t>(std::clamp(value, start, std::max(start, start + length - size)));
    };
    window.x = along(window.x, window.width, work_area.x, work_area.width);
    window.y = along(window.y, window.height, work_area.y, work_area.height);
    return window;
}

}  // namespace brivanta::pin
