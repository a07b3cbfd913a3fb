#include "pin/content/pin_placement.hpp"

#include <algorithm>

namespace brivanta::pin {
namespace {

constexpr std::int64_t kVisible = 32;

// The upper bound first, then the lower: the lower bound wins when they cross.
std::int32_t keep_visible(std::int64_t value, std::int64_t lowest, std::int64_t highest) {
    return static_cast<std::int32_t>(std::max(lowest, std::min(value, highest)));
}

}  // namespace

ScreenRect clamp_pin_placement(ScreenRect window, const ScreenRect& work_area, ExactPosition exact) {
    if (exact == ExactPosition::yes) return window;
    const std::int64_t left = work_area.x;
    const std::int64_t top = work_area.y;
    const std::int64_t lowest_x = window.width > kVisible ? left - (window.width - kVisible) : left;
    window.x = keep_visible(window.x, lowest_x, left + work_area.width - kVisible);
    window.y = keep_visible(window.y, top, top + work_area.height - kVisible);
    return window;
}

}  // namespace brivanta::pin
