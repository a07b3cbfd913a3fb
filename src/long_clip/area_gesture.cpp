/*
 * Turns a press on the move grip or a resize handle into a checked gesture, then turns each
 * pointer position into a new area. The check runs once and freezes the desktop edges, the minimum
 * sides and the pressed area. Every later position is measured from that frozen start, not from
 * the previous result, so nothing accumulates between pointer moves. Both the move and the resize
 * path end in the same final check, which narrows the 64-bit working values back to 32-bit ones.
 */
#include "long_clip/area_gesture.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brivanta::long_clip {

namespace {

constexpr std::int64_t kMaxSide = 16'384;
constexpr std::int64_t kMaxPixels = 32'000'000;
constexpr std::int64_t kEdgeLimit = std::int64_t{1} << 31;
constexpr std::int64_t kMinCross = 32;
constexpr std::int64_t kMinAlong = 64;

core::Error refusal(std::string text) { return core::Error::bad_input(core::BilingualText::untranslated(std::move(text))); }

core::Error empty_or_overflowing() { return refusal("长截图物理选区为空或端点溢出"); }

bool moves_left(AreaHandle h) { return h == AreaHandle::BottomLeft || h == AreaHandle::Left || h == AreaHandle::TopLeft; }
bool moves_right(AreaHandle h) { return h == AreaHandle::TopRight || h == AreaHandle::Right || h == AreaHandle::BottomRight; }
bool moves_top(AreaHandle h) { return h == AreaHandle::TopLeft || h == AreaHandle::Top || h == AreaHandle::TopRight; }
bool moves_bottom(AreaHandle h) {
    return h == AreaHandle::BottomRight || h == AreaHandle::Bottom || h == AreaHandle::BottomLeft;
}
bool is_corner(AreaHandle h) {
    return h == AreaHandle::TopRight || h == AreaHandle::BottomRight || h == AreaHandle::BottomLeft ||
           h == AreaHandle::TopLeft;
}

// Non-zero sides and far edges below 2^31.
bool well_formed(const core::DesktopRect& r) {
    // Widened to 64 bits before adding: x 2,147,483,000 with width 1,000 gives 2,147,484,000,
    // which is refused here instead of wrapping round.
    return r.width != 0 && r.height != 0 && std::int64_t{r.x} + r.width < kEdgeLimit &&
           std::int64_t{r.y} + r.height < kEdgeLimit;
}

}  // namespace

core::Result<AreaGesture> check_area_gesture(const AreaGestureStart& start) {
    if (start.gesture_id == 0) return refusal("长截图选区手势 ID 无效");
    const bool resize = start.handle != AreaHandle::Move;
    // A constraint other than Free is accepted for the move grip alone; a resize would change the
    // sides, which a constrained gesture must leave as they are.
    if (resize && start.constraint != MoveConstraint::Free) return refusal("运行中的长截图只允许沿采集轴移动选区");
    // A constrained move must follow the scroll axis: with `horizontal` false, Vertical passes and
    // Horizontal is refused.
    if (!resize && start.constraint != MoveConstraint::Free &&
        (start.constraint == MoveConstraint::Horizontal) != start.horizontal) {
        return refusal("长截图移动约束与采集方向不一致");
    }
    // A minimum above the largest side would leave no size that meets both limits.
    if (start.min_along > kMaxSide) return refusal("固定边带与可滚动内容超过选区边长上限");
    const auto& d = start.desktop;
    const std::int64_t right = std::int64_t{d.x} + d.width;
    const std::int64_t bottom = std::int64_t{d.y} + d.height;
    if (d.width == 0 || d.height == 0 || right >= kEdgeLimit || bottom >= kEdgeLimit || !well_formed(start.area)) {
        return empty_or_overflowing();
    }
    // A `min_along` of 40 is raised to 64, while 200 stays 200. For a horizontal capture the
    // latter gives a minimum of 200 by 32, for a vertical one 32 by 200.
    const std::int64_t along = std::max<std::int64_t>(start.min_along, kMinAlong);
    const std::int64_t min_width = start.horizontal ? along : kMinCross;
    const std::int64_t min_height = start.horizontal ? kMinCross : along;
    const auto& a = start.area;
    // The start area must already obey every limit. The resolve step relies on this: an area
    // inside the desktop keeps the bounds of its move clamps in order, and std::clamp is undefined
    // when the lower bound exceeds the upper one.
    const bool inside = a.x >= d.x && a.y >= d.y && std::int64_t{a.x} + a.width <= right &&
                        std::int64_t{a.y} + a.height <= bottom;
    if (!inside || a.width < min_width || a.height < min_height || a.width > kMaxSide || a.height > kMaxSide ||
        std::int64_t{a.width} * a.height > kMaxPixels) {
        return refusal("长截图选区不满足桌面范围、最小尺寸或像素预算");
    }
    return AreaGesture{d.x,           d.y,       right,     bottom,       a,           start.gesture_id,
                       start.pointer.x, start.pointer.y, min_width, min_height, start.handle, start.constraint};
}

core::Result<core::DesktopRect> resolve_area_gesture_rect(const AreaGesture& g, std::int32_t pointer_x,
                                                          std::int32_t pointer_y) {
    if (!well_formed(g.start_area)) return empty_or_overflowing();
    // The difference of two 32-bit positions may need 33 bits, hence the widening first.
    const std::int64_t dx = std::int64_t{pointer_x} - g.pointer_x;
    const std::int64_t dy = std::int64_t{pointer_y} - g.pointer_y;
    const auto& a = g.start_area;
    std::int64_t x = a.x, y = a.y, width = a.width, height = a.height;
    if (g.handle == AreaHandle::Move) {
        // Only the position changes in a move. On a desktop from 0 to 1920 an area 800 wide stops
        // at x = 1120, so it slides along the edge instead of being refused.
        if (g.constraint != MoveConstraint::Vertical) x = std::clamp(x + dx, g.desktop_left, g.desktop_right - width);
        if (g.constraint != MoveConstraint::Horizontal) y = std::clamp(y + dy, g.desktop_top, g.desktop_bottom - height);
        return finish_area_gesture_rect(g, x, y, width, height);
    }
    // The far edges at the press stay fixed while a left or top handle is dragged; x and y are
    // derived from them at the end.
    const std::int64_t start_right = std::int64_t{a.x} + a.width;
    const std::int64_t start_bottom = std::int64_t{a.y} + a.height;
    // The upper bound never falls below the minimum: a start area inside the desktop keeps its
    // own side available.
    const auto side = [](std::int64_t wanted, std::int64_t low, std::int64_t room) {
        return std::clamp(wanted, low, std::max(low, std::min(room, kMaxSide)));
    };
    // Dragging left makes dx negative and so widens the area, with room up to the desktop's left
    // edge. For x 100, width 400 and dx -150, the wanted 550 is cut to 500, and x later becomes 0.
    if (moves_left(g.handle)) width = side(width - dx, g.min_width, start_right - g.desktop_left);
    if (moves_right(g.handle)) width = side(width + dx, g.min_width, g.desktop_right - a.x);
    if (moves_top(g.handle)) height = side(height - dy, g.min_height, start_bottom - g.desktop_top);
    if (moves_bottom(g.handle)) height = side(height + dy, g.min_height, g.desktop_bottom - a.y);

    if (width * height > kMaxPixels) {
        if (is_corner(g.handle)) {
            // A corner shrinks both sides by one factor, which roughly keeps the proportions:
            // 10,000 by 5,000 is 50 million pixels, the factor is 0.8, and the result is 8,000 by
            // 4,000.
            const double s = std::sqrt(static_cast<double>(kMaxPixels) / static_cast<double>(width * height));
            width = std::max(static_cast<std::int64_t>(std::floor(static_cast<double>(width) * s)), g.min_width);
            height = std::max(static_cast<std::int64_t>(std::floor(static_cast<double>(height) * s)), g.min_height);
        }
        // Still over budget for an edge handle, or for a corner where a minimum raised a side
        // again after scaling. One dragged side then takes what the other leaves, the width first:
        // a bottom handle at width 4,000 is held to height 8,000.
        if (width * height > kMaxPixels) {
            const bool sideways = moves_left(g.handle) || moves_right(g.handle);
            const bool upright = moves_top(g.handle) || moves_bottom(g.handle);
            if (sideways && kMaxPixels / height >= g.min_width) {
                width = kMaxPixels / height;
            } else if (upright && kMaxPixels / width >= g.min_height) {
                height = kMaxPixels / width;
            } else {
                return refusal("长截图最小选区超过像素预算");
            }
        }
    }
    // Placed after the budget step, because the width may have shrunk there; computing x earlier
    // would let the fixed right edge drift.
    if (moves_left(g.handle)) x = start_right - width;
    if (moves_top(g.handle)) y = start_bottom - height;
    return finish_area_gesture_rect(g, x, y, width, height);
}

core::Result<core::DesktopRect> finish_area_gesture_rect(const AreaGesture& g, std::int64_t x, std::int64_t y,
                                                         std::int64_t width, std::int64_t height) {
    // The sides are bounded before they are multiplied, so the product stays small.
    if (width < g.min_width || height < g.min_height || width > kMaxSide || height > kMaxSide ||
        width * height > kMaxPixels) {
        return refusal("长截图选区尺寸超出限制");
    }
    constexpr auto low = std::numeric_limits<std::int32_t>::min();
    constexpr auto high = std::numeric_limits<std::int32_t>::max();
    // Must come before the casts below, which would silently turn a negative side into a huge
    // unsigned one.
    if (x < low || x > high || y < low || y > high || width < 0 || height < 0) {
        return refusal("out of range integral type conversion attempted");
    }
    const core::DesktopRect rect{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                                 static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
    if (!well_formed(rect)) return empty_or_overflowing();
    // The right and bottom edges are exclusive, so an area ending exactly on the desktop's edge
    // passes.
    if (x < g.desktop_left || y < g.desktop_top || x + width > g.desktop_right || y + height > g.desktop_bottom) {
        return refusal("长截图选区超出虚拟桌面");
    }
    return rect;
}

}  // namespace brivanta::long_clip
