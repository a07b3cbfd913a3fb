/*
 * Computes the popup's rectangle in 64-bit integers, so that anchors near the 32-bit limits cannot
 * overflow on the way. Size and gap are scaled first, the position is derived from the anchor, and
 * each axis is then pushed into the work area and narrowed.
 */
#include "settings_window/tray_popup_placement.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brivanta::settings_window {
namespace {

constexpr double kLargestSide = std::numeric_limits<std::int32_t>::max();

// Half away from zero, saturating at 0 and the largest side.
std::int64_t scaled(int logical, double scale) {
    const double value = std::round(logical * scale);
    // Written as a negated test so that NaN, which compares false with everything, also ends as 0
    // and never reaches the cast.
    if (!(value > 0)) return 0;
    return static_cast<std::int64_t>(std::min(value, kLargestSide));
}

// The start that keeps `size` inside [start, start + extent), the area's start when it does not fit.
std::int64_t clamp_into(std::int64_t position, std::int64_t start, std::int64_t extent, std::int64_t size) {
    // For an area from 0 to 1920 and a size of 344 the last start is 1576.
    return std::max(start, std::min(position, std::max(start, start + extent - size)));
}

std::int32_t to_coordinate(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

platform::PhysicalRect place_tray_popup(std::int32_t anchor_x, std::int32_t anchor_y,
                                        const platform::PhysicalRect& work_area, double scale) {
    const std::int64_t width = scaled(kTrayPopupWidth, scale);
    const std::int64_t height = scaled(kTrayPopupHeight, scale);
    const std::int64_t gap = scaled(kTrayPopupGap, scale);
    const std::int64_t x = clamp_into(std::int64_t{anchor_x} - width, work_area.x, work_area.width, width);
    std::int64_t y = std::int64_t{anchor_y} - height - gap;
    // At scale 1 with an area starting at 0, an anchor at y 300 gives 300 - 646 - 8 = -354, so the
    // popup starts at 308 instead.
    if (y < work_area.y) y = std::int64_t{anchor_y} + gap;
    y = clamp_into(y, work_area.y, work_area.height, height);
    return {to_coordinate(x), to_coordinate(y), static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
}

}  // namespace brivanta::settings_window
