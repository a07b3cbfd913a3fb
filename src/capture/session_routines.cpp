/*
 * Stateless helpers for a capture session: window and layout comparison, a counter sum, coordinate
 * conversion and hit testing. None depends on another or keeps anything between calls. Unusable
 * numbers are mostly answered with an empty optional or a fixed value.
 */
#include "capture/session_routines.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brivanta::capture {

bool foreground_is_one_of(platform::NativeWindow foreground, platform::NativeWindow a, platform::NativeWindow b) {
    // A zero foreground matches nothing, even when a or b is zero too.
    return foreground != 0 && (foreground == a || foreground == b);
}

bool screen_layout_differs(std::span<const core::DesktopRect> frozen, std::span<const core::DesktopRect> monitors) {
    // Only the pairs both lists have are compared, in order; extra entries in the longer one do
    // not count as a difference.
    const std::size_t n = std::min(frozen.size(), monitors.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto& a = frozen[i];
        const auto& b = monitors[i];
        if (a.x != b.x || a.y != b.y || a.width != b.width || a.height != b.height) return true;
    }
    return false;
}

std::uint64_t sum_stale_presents(std::span<const nlohmann::json> records) {
    std::uint64_t sum = 0;
    for (const auto& record : records) {
        if (!record.is_object()) continue;
        const auto found = record.find("stale_presents");
        if (found != record.end() && found->is_number_unsigned()) sum += found->get<std::uint64_t>();
    }
    return sum;
}

std::optional<core::PointF> map_overlay_point(core::PointF point, float scale, core::PointF offset) {
    // isnormal turns down zero, subnormal, infinite and NaN scales, leaving the last test to catch
    // negative ones.
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(offset.x) || !std::isfinite(offset.y) ||
        !std::isnormal(scale) || scale <= 0) {
        return std::nullopt;
    }
    return core::PointF{point.x * scale + offset.x, point.y * scale + offset.y};
}

std::int32_t logical_to_physical(float value, float scale) {
    const double physical = std::round(static_cast<double>(value) * scale);
    // NaN has to leave before the clamp, which would pass it on to an integer cast with no defined
    // result.
    if (std::isnan(physical)) return 0;
    return static_cast<std::int32_t>(std::clamp(physical, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                                static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

// Rounded up: a scale of 1.25 gives 3.75 and so 4 pixels.
std::int32_t pin_drag_threshold(float scale) { return static_cast<std::int32_t>(std::ceil(3.0f * scale)); }

std::optional<std::size_t> smart_redaction_region_at(std::span<const core::RectF> regions, core::PointF point,
                                                     float scale) {
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(scale)) return std::nullopt;
    // Runs from the back, so the last of several overlapping regions wins; testing before the
    // decrement keeps the unsigned index from wrapping on an empty list.
    for (std::size_t i = regions.size(); i-- > 0;) {
        const auto& r = regions[i];
        if (point.x >= r.x && point.x <= r.x + r.width && point.y >= r.y && point.y <= r.y + r.height) return i;
    }
    return std::nullopt;
}

}  // namespace brivanta::capture
