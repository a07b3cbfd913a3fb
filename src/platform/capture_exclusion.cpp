/*
 * Plans how excluded windows are covered within an area, and separately looks for a screen point
 * that no viewable window covers. Both work only on the window stack they are given, and windows
 * that are not viewable are ignored throughout.
 */
#include "platform/capture_exclusion.hpp"

#include <algorithm>
#include <cstdint>

namespace brivanta::platform {

namespace {

bool meets_any(const core::Rect<std::int32_t>& rect,
               std::span<const core::Rect<std::int32_t>> parts) {
    return std::any_of(parts.begin(), parts.end(),
                       [&](const auto& part) { return core::intersect(rect, part).has_value(); });
}

} // namespace

ExclusionCover plan_exclusion_cover(std::span<const StackedWindow> stack,
                                    const core::Rect<std::int32_t>& area) {
    ExclusionCover cover;
    for (const auto& window : stack) {
        if (!window.viewable || !window.excluded) continue;
        // Clipped to the area, so what lies outside it counts neither for the bounds nor for the
        // windows to compose.
        if (auto part = core::intersect(window.rect, area)) cover.rects.push_back(*part);
    }
    // The bounds below start from the first part, so there must be one.
    if (cover.rects.empty()) return cover;
    for (std::size_t i = 0; i < stack.size(); ++i) {
        // Indices keep the stack's order; a window that meets an excluded one only outside the
        // area is left out.
        if (stack[i].viewable && !stack[i].excluded && meets_any(stack[i].rect, cover.rects))
            cover.composed.push_back(i);
    }
    // Parts from x 0 to 10 and from 20 to 30 give one bounding width of 30, the gap included.
    std::int64_t left = cover.rects[0].x, top = cover.rects[0].y;
    std::int64_t right = left + cover.rects[0].width, bottom = top + cover.rects[0].height;
    for (const auto& part : cover.rects) {
        left = std::min<std::int64_t>(left, part.x);
        top = std::min<std::int64_t>(top, part.y);
        right = std::max<std::int64_t>(right, std::int64_t{part.x} + part.width);
        bottom = std::max<std::int64_t>(bottom, std::int64_t{part.y} + part.height);
    }
    // Every part lies inside `area`, so the bounds fit 32 bits.
    cover.bounds = {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                    static_cast<std::int32_t>(right - left),
                    static_cast<std::int32_t>(bottom - top)};
    return cover;
}

std::optional<core::Point<std::int32_t>> uncovered_point(std::span<const StackedWindow> stack,
                                                         std::int32_t width, std::int32_t height) {
    const core::Rect<std::int32_t> root{0, 0, width, height};
    auto uncovered = [&](core::Point<std::int32_t> point) {
        // Candidates may lie off screen: a window at x 0 proposes x -1, which the root test
        // rejects.
        return core::contains(root, point) &&
               std::none_of(stack.begin(), stack.end(), [&](const StackedWindow& window) {
                   return window.viewable && core::contains(window.rect, point);
               });
    };
    // Only the screen's corners and points at window edges are tried, so the work depends on the
    // number of windows, not of pixels.
    std::vector<core::Point<std::int32_t>> candidates = {
        {0, 0}, {width - 1, 0}, {0, height - 1}, {width - 1, height - 1}};
    for (const auto& window : stack) {
        if (!window.viewable) continue;
        const auto& r = window.rect;
        // Added in 64 bits so that a far edge cannot overflow, then held to the screen's width.
        const std::int32_t right =
            static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{r.x} + r.width, width));
        const std::int32_t bottom =
            static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{r.y} + r.height, height));
        candidates.insert(candidates.end(),
                          {{right, r.y}, {r.x - 1, r.y}, {r.x, bottom}, {r.x, r.y - 1}});
    }
    const auto found = std::find_if(candidates.begin(), candidates.end(), uncovered);
    if (found == candidates.end()) return std::nullopt;
    return *found;
}

} // namespace brivanta::platform
