/*
 * Works out how rectangles are scaled into a smaller box: union_rect finds their common bounds,
 * and fit_rect_into turns bounds into one scale and two offsets, applied as coordinate * scale +
 * offset.
 */
#include "main_window/pins_screen_map.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace brivanta::main_window {
namespace {

std::int32_t saturate(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

std::optional<platform::PhysicalRect> union_rect(std::span<const platform::PhysicalRect> rects) {
    if (rects.empty()) return std::nullopt;
    // Edges are kept in 64 bits because x + width can exceed 32 bits; only the final values are
    // clamped.
    std::int64_t left = rects[0].x, top = rects[0].y;
    std::int64_t right = std::int64_t{rects[0].x} + rects[0].width, bottom = std::int64_t{rects[0].y} + rects[0].height;
    for (const auto& r : rects) {
        left = std::min<std::int64_t>(left, r.x);
        top = std::min<std::int64_t>(top, r.y);
        right = std::max(right, std::int64_t{r.x} + r.width);
        bottom = std::max(bottom, std::int64_t{r.y} + r.height);
    }
    return platform::PhysicalRect{saturate(left), saturate(top), saturate(right - left), saturate(bottom - top)};
}

MapTransform fit_rect_into(const platform::PhysicalRect& bounds, float width, float height, float padding) {
    // A zero or negative size counts as 1, which avoids dividing by zero.
    const float sx = (width - 2 * padding) / static_cast<float>(std::max(bounds.width, 1));
    const float sy = (height - 2 * padding) / static_cast<float>(std::max(bounds.height, 1));
    // The smaller ratio fits both sides; the floor keeps the scale positive when padding uses up
    // the box.
    const float scale = std::max(std::isnan(sx) ? sy : std::min(sx, sy), 0.001f);
    // Centres the result: bounds at x -1000, 2000×1000, in 220×120 with padding 10 give scale 0.1
    // and offset_x 10 + 100 = 110, so x -1000 lands at 10.
    return {scale, (width - static_cast<float>(bounds.width) * scale) / 2 - static_cast<float>(bounds.x) * scale,
            (height - static_cast<float>(bounds.height) * scale) / 2 - static_cast<float>(bounds.y) * scale};
}

}  // namespace brivanta::main_window
