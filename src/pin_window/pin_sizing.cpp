/*
 * Turns an image's size and a zoom into a window size, and picks both for a new or a fitted pin. A
 * zoom is brought into range by clamp_pin_zoom, then scaled_pin_window_size rounds and limits each
 * side on its own, so a very thin image can lose its aspect ratio at a limit. Nothing is kept
 * between calls: the results depend on the arguments alone.
 */
#include "pin_window/pin_sizing.hpp"

#include <algorithm>
#include <cmath>

namespace brivanta::pin_window {

namespace {

std::uint32_t scaled_side(std::uint32_t side, float zoom, std::uint32_t low, std::uint32_t high) {
    const double scaled = std::round(static_cast<double>(side) * static_cast<double>(zoom));
    // Written as a negation so that NaN also ends here. Both limits are tested before the cast,
    // because converting an out-of-range double to an integer is undefined.
    if (!(scaled >= low)) return low;
    if (scaled >= high) return high;
    return static_cast<std::uint32_t>(scaled);
}

float finite_or_one(float zoom) { return std::isfinite(zoom) ? zoom : 1.0f; }

} // namespace

// A zero side counts as 1 to avoid dividing by zero. An image of 20000 × 1000 gives min(0.8192,
// 16.384, 5) = 0.8192.
float max_pin_zoom(std::uint32_t width, std::uint32_t height) {
    const float by_width = static_cast<float>(kMaxPinSide) / static_cast<float>(std::max(width, 1u));
    const float by_height = static_cast<float>(kMaxPinSide) / static_cast<float>(std::max(height, 1u));
    return std::min({by_width, by_height, 5.0f});
}

float clamp_pin_zoom(std::uint32_t width, std::uint32_t height, float zoom) {
    // The upper bound never falls under the lower one: a side is at most 65535, so 16384 / 65535
    // stays above 0.0001.
    return std::clamp(finite_or_one(zoom), kMinPinZoom, std::max(max_pin_zoom(width, height), kMinPinZoom));
}

PinSize scaled_pin_window_size(bool exact, std::uint32_t width, std::uint32_t height, float zoom) {
    // A 100 × 10 image at zoom 1 becomes 100 × 10 with exact sizing, but 100 × 24 without it.
    const std::uint32_t low = exact ? 1 : 24;
    const std::uint32_t high = exact ? kMaxPinSide : 30000;
    return {scaled_side(width, zoom, low, high), scaled_side(height, zoom, low, high)};
}

float fit_scale_with_margin(std::uint32_t width, std::uint32_t height, const platform::PhysicalRect& work_area) {
    const double room_x = std::max(0.0, static_cast<double>(work_area.width) - 32.0);
    const double room_y = std::max(0.0, static_cast<double>(work_area.height) - 32.0);
    // The tighter axis decides: 3776 × 1000 in a 1920 × 1080 area gives min(0.5, 1.048) = 0.5. The
    // cap at 1 keeps a small image from being enlarged.
    const double scale = std::min(room_x / std::max(width, 1u), room_y / std::max(height, 1u));
    return static_cast<float>(std::clamp(scale, static_cast<double>(kMinPinZoom), 1.0));
}

bool keeps_small_exact_window(std::uint32_t width, std::uint32_t height, float zoom,
                              const platform::PhysicalRect& stored) {
    if (width == 0 || height == 0 || !std::isfinite(zoom) || zoom <= 0.0f) return false;
    if (stored.width >= 24 && stored.height >= 24) return false;
    const PinSize exact = scaled_pin_window_size(true, width, height, zoom);
    return stored.width == static_cast<std::int64_t>(exact.width) &&
           stored.height == static_cast<std::int64_t>(exact.height);
}

InitialPinSizing initial_pin_sizing(std::uint32_t width, std::uint32_t height, float requested_zoom,
                                    const platform::PhysicalRect& work_area, bool exact_placement,
                                    const std::optional<platform::PhysicalRect>& restored_window) {
    const float max = max_pin_zoom(width, height);
    InitialPinSizing sizing;
    if (exact_placement) {
        // An exact placement ignores the requested zoom and the restored window; only a side over
        // 16384 brings the zoom under 1.
        sizing.zoom = std::min(max, 1.0f);
        sizing.exact = true;
        sizing.size = scaled_pin_window_size(true, width, height, sizing.zoom);
        return sizing;
    }
    sizing.zoom = clamp_pin_zoom(width, height, requested_zoom);
    if (restored_window) {
        sizing.exact = keeps_small_exact_window(width, height, sizing.zoom, *restored_window);
    } else if (width > kMaxPinSide || height > kMaxPinSide) {
        // Only an image with a side over 16384 is fitted here; a smaller one keeps its zoom even
        // if it overflows the work area.
        sizing.zoom = std::min(sizing.zoom, fit_scale_with_margin(width, height, work_area));
    }
    const auto side_ok = [](std::int32_t side) { return side >= 1 && side <= static_cast<std::int32_t>(kMaxPinSide); };
    if (!restored_window || !side_ok(restored_window->width) || !side_ok(restored_window->height)) {
        sizing.size = scaled_pin_window_size(sizing.exact, width, height, sizing.zoom);
        return sizing;
    }
    sizing.size = {static_cast<std::uint32_t>(restored_window->width), static_cast<std::uint32_t>(restored_window->height)};
    // With a restored size in use, the requested zoom may pass the usual limit of 5: a request of
    // 6 was clamped to 5 above and becomes 6 again here.
    if (std::isfinite(requested_zoom) && requested_zoom >= kMinPinZoom && requested_zoom <= 8.0f) {
        sizing.zoom = requested_zoom;
    }
    return sizing;
}

FitRect fit_pin_to_work_area(std::uint32_t width, std::uint32_t height, bool exact,
                             const platform::PhysicalRect& work_area) {
    const float zoom = clamp_pin_zoom(width, height, fit_scale_with_margin(width, height, work_area));
    const PinSize size = scaled_pin_window_size(exact, width, height, zoom);
    // Offsets halved toward zero, as integer division does.
    const std::int64_t dx = (static_cast<std::int64_t>(work_area.width) - size.width) / 2;
    // Widening to signed 64 bits lets a pin larger than the work area get a negative offset
    // instead of a wrapped one.
    const std::int64_t dy = (static_cast<std::int64_t>(work_area.height) - size.height) / 2;
    return {zoom,
            {static_cast<std::int32_t>(work_area.x + dx), static_cast<std::int32_t>(work_area.y + dy),
             static_cast<std::int32_t>(size.width), static_cast<std::int32_t>(size.height)}};
}

} // namespace brivanta::pin_window
