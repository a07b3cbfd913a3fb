#include "image/pixel_rect.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brivanta::image {

namespace {

// f32 → i32 as a saturating conversion: values beyond the range saturate, NaN becomes 0.
std::int32_t saturate_to_i32(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

}  // namespace

PixelRect rect_from_corners_clamped(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                                    std::int32_t width, std::int32_t height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    const std::int32_t left = std::clamp(std::min(x0, x1), 0, width);
    const std::int32_t right = std::clamp(std::max(x0, x1), 0, width);
    const std::int32_t top = std::clamp(std::min(y0, y1), 0, height);
    const std::int32_t bottom = std::clamp(std::max(y0, y1), 0, height);
    return {static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top),
            static_cast<std::uint32_t>(right - left), static_cast<std::uint32_t>(bottom - top)};
}

std::optional<PixelRect> pixel_rect_in_canvas(const core::RectF& rect, const PixelRect& canvas) {
    const std::int32_t x0 = saturate_to_i32(std::floor(rect.x));
    const std::int32_t y0 = saturate_to_i32(std::floor(rect.y));
    const std::int32_t x1 = saturate_to_i32(std::ceil(rect.x + rect.width));
    const std::int32_t y1 = saturate_to_i32(std::ceil(rect.y + rect.height));
    // Clamping to the canvas's far edges (not just its size) lets callers pass any rectangle of
    // the canvas, such as a tile, as the limit; for a canvas at the origin the two agree.
    const auto far_edge = [](std::uint32_t origin, std::uint32_t side) {
        return static_cast<std::int32_t>(std::min<std::uint64_t>(std::uint64_t{origin} + side, 2147483647u));
    };
    const PixelRect clamped = rect_from_corners_clamped(x0, y0, x1, y1, far_edge(canvas.x, canvas.width),
                                                        far_edge(canvas.y, canvas.height));
    return core::intersect(clamped, canvas);
}

}  // namespace brivanta::image
