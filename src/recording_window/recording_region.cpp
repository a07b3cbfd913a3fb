/*
 * Computes window and frame geometry for a recording region: the even encode size, the control
 * bar's place and the countdown's place. The placement functions work in 64-bit signed coordinates
 * and narrow to the rectangle's own types at the end, so sums near the 32-bit limits and negative
 * offsets come out right on the way.
 */
#include "recording_window/recording_region.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "recording/frame_resize.hpp"

namespace brivanta::recording_window {
namespace {

// One operand is widened before the addition; the edge is exclusive.
std::int64_t right_of(const core::DesktopRect& r) { return static_cast<std::int64_t>(r.x) + r.width; }
std::int64_t bottom_of(const core::DesktopRect& r) { return static_cast<std::int64_t>(r.y) + r.height; }

// `start` moved so that [start, start + extent) stays within [low, high) where it can.
std::int32_t keep_within(std::int64_t start, std::int64_t extent, std::int64_t low, std::int64_t high) {
    // An extent larger than the span would put the upper bound below the lower one, which
    // std::clamp does not allow; the maximum pins the start to low instead. With start 1800,
    // extent 300 and the span 0 to 1920, the result is 1620.
    const std::int64_t last = std::max(low, high - extent);
    return static_cast<std::int32_t>(std::clamp(start, low, last));
}

std::uint32_t scaled(double logical, double scale) {
    const double value = std::trunc(logical * scale);
    // Written as a negation so that NaN gives 0 too.
    if (!(value > 0)) return 0;
    // Converting a double beyond the target's range is undefined, so large values stop at the
    // maximum.
    if (value >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(value);
}

}  // namespace

core::Size<std::uint32_t> recording_encode_size(std::uint32_t width, std::uint32_t height) {
    return {recording::even_frame_side(width), recording::even_frame_side(height)};
}

core::DesktopRect control_window_rect(const core::DesktopRect& region, core::Size<std::uint32_t> bar,
                                      const core::DesktopRect& desktop, std::int32_t gap) {
    const std::int64_t w = bar.width;
    const std::int64_t h = bar.height;
    const std::int64_t left = desktop.x;
    const std::int64_t top = desktop.y;
    const std::int64_t right = right_of(desktop);
    const std::int64_t bottom = bottom_of(desktop);
    const std::int32_t across = keep_within(region.x, w, left, right);
    const std::int32_t down = keep_within(region.y, h, top, bottom);
    // Touching the desktop's edge still counts as fitting: a region ending at 1000 with gap 8 and
    // a bar 48 high needs 1056 of 1080.
    if (bottom_of(region) + gap + h <= bottom)
        return {across, static_cast<std::int32_t>(bottom_of(region) + gap), bar.width, bar.height};
    if (region.y - gap - h >= top) return {across, static_cast<std::int32_t>(region.y - gap - h), bar.width, bar.height};
    if (right_of(region) + gap + w <= right)
        return {static_cast<std::int32_t>(right_of(region) + gap), down, bar.width, bar.height};
    if (region.x - gap - w >= left) return {static_cast<std::int32_t>(region.x - gap - w), down, bar.width, bar.height};
    return {across, keep_within(bottom_of(region) - gap - h, h, top, bottom), bar.width, bar.height};
}

core::DesktopRect countdown_window_rect(const core::DesktopRect& region, double scale) {
    const std::uint32_t width = scaled(168, scale);
    const std::uint32_t height = scaled(112, scale);
    // Signed arithmetic lets a small region work: at width 100 and scale 1 the offset is -34, so
    // the window overhangs both sides equally.
    const std::int64_t x = region.x + (static_cast<std::int64_t>(region.width) - width) / 2;
    const std::int64_t y = region.y + (static_cast<std::int64_t>(region.height) - height) / 2;
    return {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), width, height};
}

}  // namespace brivanta::recording_window
