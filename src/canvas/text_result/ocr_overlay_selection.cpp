/*
 * Reduces the corner points of a set of quads to one axis-aligned rectangle, or to nothing when
 * they span no finite area. A rectangle the caller already has takes precedence over that
 * computation.
 */
#include "canvas/text_result/ocr_overlay_selection.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brivanta::canvas {

std::optional<core::RectF>
quads_bounding_rect(std::span<const std::array<core::PointF, 4>> quads) {
    if (quads.empty()) return std::nullopt;
    float min_x = std::numeric_limits<float>::infinity(), min_y = min_x;
    float max_x = -min_x, max_y = -min_x;
    for (const auto& quad : quads) {
        for (const auto& corner : quad) {
            // Tested before the folds below, because comparisons with NaN are false and could hide
            // it.
            if (!std::isfinite(corner.x) || !std::isfinite(corner.y)) return std::nullopt;
            min_x = std::min(min_x, corner.x);
            min_y = std::min(min_y, corner.y);
            max_x = std::max(max_x, corner.x);
            max_y = std::max(max_y, corner.y);
        }
    }
    if (!(min_x < max_x) || !(min_y < max_y)) return std::nullopt;
    const core::RectF rect{min_x, min_y, max_x - min_x, max_y - min_y};
    // Corners far apart on both sides of zero can overflow the extent.
    if (!std::isfinite(rect.width) || !std::isfinite(rect.height)) return std::nullopt;
    return rect;
}

std::optional<core::RectF>
selection_rect_or_bounds(std::optional<core::RectF> given,
                         std::span<const std::array<core::PointF, 4>> selection_boxes) {
    // Returned unexamined, even at zero size; the checks above apply only to computed bounds.
    if (given) return given;
    return quads_bounding_rect(selection_boxes);
}

}  // namespace brivanta::canvas
