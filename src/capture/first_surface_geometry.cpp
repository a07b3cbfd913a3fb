#include "capture/first_surface_geometry.hpp"

#include <cmath>
#include <limits>

namespace brivanta::capture {

std::int64_t saturating_i64(double value) {
    if (std::isnan(value)) return 0;
    // 2^63 is exactly representable; anything at or above it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    if (value >= kLimit) return std::numeric_limits<std::int64_t>::max();
    if (value < -kLimit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

bool moved_past_drag_threshold(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, float scale) {
    if (!std::isfinite(scale) || !(scale > 0.0f)) return true;
    const auto dx = static_cast<double>(static_cast<std::int64_t>(x1) - x0);
    const auto dy = static_cast<double>(static_cast<std::int64_t>(y1) - y0);
    const double threshold = 5.0 * static_cast<double>(scale);
    return dx * dx + dy * dy > threshold * threshold;
}

SnappedRect snap_scaled_rect(const image::PixelRect& rect, double scale, double offset_x, double offset_y) {
    const double x = rect.x, y = rect.y;
    const double x0 = scale * x + offset_x;
    const double y0 = scale * y + offset_y;
    const double x1 = scale * (x + static_cast<double>(rect.width)) + offset_x;
    const double y1 = scale * (y + static_cast<double>(rect.height)) + offset_y;
    const double cx = (x0 + x1) * 0.5, cy = (y0 + y1) * 0.5;
    SnappedRect out;
    out.handles = {{{x0, y0}, {cx, y0}, {x1, y0}, {x0, cy}, {x1, cy}, {x0, y1}, {cx, y1}, {x1, y1}}};
    out.box = {saturating_i64(std::floor(x0)), saturating_i64(std::floor(y0)), saturating_i64(std::ceil(x1)),
               saturating_i64(std::ceil(y1))};
    return out;
}

DeviceBox handle_box(double px, double py) {
    return {saturating_i64(std::floor(px - 6.0)), saturating_i64(std::floor(py - 6.0)),
            saturating_i64(std::ceil(px + 6.0)), saturating_i64(std::ceil(py + 6.0))};
}

HandleRows handle_rows(double px, double py, std::int64_t inset) {
    const double r = static_cast<double>(std::max<std::int64_t>(6 - inset, 0));
    return {{px, py, r}, saturating_i64(std::floor(py - r)), saturating_i64(std::ceil(py + r))};
}

std::optional<DeviceBox> circle_row_span(const Circle& circle, std::int64_t row) {
    if (!(circle.r > 0.0)) return std::nullopt;
    const double dy = static_cast<double>(row) + 0.5 - circle.cy;
    if (std::abs(dy) > circle.r) return std::nullopt;
    const double half = std::sqrt(std::max(circle.r * circle.r - dy * dy, 0.0));
    std::int64_t left = saturating_i64(std::ceil(circle.cx - half - 0.5));
    std::int64_t right = saturating_i64(std::floor(circle.cx + half - 0.5));
    if (std::isnan(circle.cx - half)) {
        left = 0;
        right = 0;
    }
    right = right == std::numeric_limits<std::int64_t>::max() ? right : right + 1;
    if (left >= right) return std::nullopt;
    return DeviceBox{left, row, right, row + 1};
}

}  // namespace brivanta::capture
