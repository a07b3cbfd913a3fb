/*
 * Computes popup rectangles from the bars' rectangles, the bounds and a wanted size, without
 * keeping any state. The toolbar and selection bar placements follow one pattern: limit the size
 * to the bounds, try the positions that leave the bars uncovered in order of preference, and clamp
 * the last resort into the bounds. `popup_rect_for_kind` chooses between these two for a recorded
 * frame, using the popup's kind and its anchor's centre. The probes build on the same snapshots,
 * comparing recorded or computed centres with a tolerance of one physical pixel.
 */
#include "toolbar/popup_placement.hpp"

#include <algorithm>
#include <cmath>

namespace brivanta::toolbar {
namespace {

constexpr float kGap = 8;

// Infinity and NaN both take the whole available side. `available` must not be negative, because
// std::clamp needs its bounds in order.
float popup_side(float wanted, float available) {
    return std::isfinite(wanted) ? std::clamp(wanted, 0.0f, available) : available;
}

}  // namespace

core::RectF place_popup_beside_anchor(const core::RectF& anchor, const core::RectF& area, float wanted_width,
                                      float wanted_height) {
    const float width = popup_side(wanted_width, area.width);
    const float height = popup_side(wanted_height, area.height);
    const float right_x = anchor.x + anchor.width + kGap;
    const float left_x = anchor.x - width - kGap;
    float x = 0;
    if (right_x + width <= area.x + area.width) {
        x = right_x;
    } else if (left_x >= area.x) {
        x = left_x;
    } else {
        // Neither side has room, so the popup may cover the anchor. With an area from 0 to 400, an
        // anchor at 100 that is 50 wide and a popup 300 wide, the right position is 158 and the
        // left one -208; the result is 100, flush with the area's right edge.
        x = std::min(std::max(area.x, right_x), std::max(area.x, area.x + area.width - width));
    }
    const float centred = anchor.y + anchor.height * 0.5f - height * 0.5f;
    // The outer max lets the top edge win if the upper limit would fall above the area.
    const float y = std::min(std::max(area.y, centred), std::max(area.y, area.y + area.height - height));
    return {x, y, width, height};
}

}  // namespace brivanta::toolbar

namespace brivanta::toolbar {
namespace {

constexpr float kMargin = 12;

float bottom(const core::RectF& r) { return r.y + r.height; }
float right(const core::RectF& r) { return r.x + r.width; }
// Raises `high` to `low` when the range is inverted, which std::clamp does not allow. A popup too
// large for its range then sits at the low edge.
float clamp_into(float value, float low, float high) { return std::clamp(value, low, std::max(low, high)); }

}  // namespace

core::RectF place_toolbar_popup(const ToolbarLayout& layout, float width, float height,
                                std::optional<core::PointF> anchor, bool include_property_bar) {
    const auto& b = layout.bounds;
    const auto& toolbar = layout.toolbar;
    const auto& property = layout.property;
    // Leaves a margin of 12 on both sides, so bounds 800 wide allow 776. The floors of 64 and 48
    // keep the size limit positive in tiny bounds, where the popup can stick out past the margin.
    const float w = std::min(width, std::max(b.width - 24, 64.0f));
    const float h = std::min(height, std::max(b.height - 24, 48.0f));
    const float xmin = b.x + kMargin;
    const float xmax = std::max(xmin, right(b) - w - kMargin);
    // An anchored popup starts 16 to the left of the anchor point; without an anchor its right
    // edge lines up with the toolbar's.
    const float preferred_x = anchor ? anchor->x - 16 : right(toolbar) - w;
    const float top = include_property_bar ? std::min(toolbar.y, property.y) : toolbar.y;
    const float low = include_property_bar ? std::max(bottom(toolbar), bottom(property)) : bottom(toolbar);
    const float ymin = b.y + kMargin;
    const float ymax = std::max(ymin, bottom(b) - h - kMargin);
    const float above = top - h - 8;
    const float below = low + 8;
    const bool fits_above = above >= ymin;
    const bool fits_below = below + h <= bottom(b) - kMargin;
    float y = 0;
    // Above is the first choice only when the property bar is stacked above the toolbar; otherwise
    // below wins if both fit. With bounds 800 high, bars spanning 500 to 584 and a popup 232 high,
    // below would end at 824, past 788, so the popup goes above at 260.
    if (fits_above && layout.stacked_above) {
        y = above;
    } else if (fits_above) {
        y = fits_below ? below : above;
    } else if (fits_below) {
        y = below;
    } else {
        // Beside the bars, the horizontal position must clear both of them, even when the caller
        // left the property bar out of the vertical span.
        const float left_x = std::min(property.x, toolbar.x) - w - 8;
        const float right_x = std::max(right(property), right(toolbar)) + 8;
        const float side_y = std::clamp(property.y, ymin, ymax);
        if (left_x >= xmin) return {left_x, side_y, w, h};
        if (right_x + w <= right(b) - kMargin) return {right_x, side_y, w, h};
        // No side is free, so the clamp in the final return moves the popup into the bounds,
        // possibly over the bars.
        y = layout.stacked_above ? above : below;
    }
    return {std::clamp(preferred_x, xmin, xmax), std::clamp(y, ymin, ymax), w, h};
}

core::RectF place_toolbar_flyout(const ToolbarLayout& layout, float anchor_x, float button_width, float width,
                                 float height, bool property_row_shown) {
    const auto& b = layout.bounds;
    const auto& toolbar = layout.toolbar;
    const auto& property = layout.property;
    const float w = std::min(width, std::max(b.width - 24, 64.0f));
    const float h = std::min(height, std::max(b.height - 24, 48.0f));
    const float xmin = b.x + kMargin;
    const float xmax = std::max(xmin, right(b) - w - kMargin);
    const float above_toolbar = toolbar.y - 4 - h;
    const float below_toolbar = bottom(toolbar) + 4;
    // The far side of the property bar, seen from the toolbar.
    const float beyond_property = layout.stacked_above ? property.y - 8 - h : bottom(property) + 8;
    float first = 0, second = 0, fallback = 0;
    // The first choice is the side of the toolbar that the property bar does not occupy. If that
    // does not fit, the flyout goes beyond a shown property bar, or to the toolbar's other side
    // when none is shown. The fallback hugs the toolbar and may overlap a bar once clamped.
    if (layout.stacked_above && property_row_shown) {
        first = below_toolbar, second = beyond_property, fallback = above_toolbar;
    } else if (layout.stacked_above) {
        first = above_toolbar, second = below_toolbar, fallback = above_toolbar;
    } else if (property_row_shown) {
        first = above_toolbar, second = beyond_property, fallback = below_toolbar;
    } else {
        first = below_toolbar, second = above_toolbar, fallback = below_toolbar;
    }
    const auto fits = [&](float y) { return y >= b.y + kMargin && y + h <= bottom(b) - kMargin; };
    const float chosen = fits(first) ? first : fits(second) ? second : fallback;
    // Treats `anchor_x` as the button's centre: 200 with a button 32 wide puts the flyout's left
    // edge at 184.
    return {clamp_into(anchor_x - button_width / 2, xmin, xmax),
            clamp_into(chosen, b.y + kMargin, bottom(b) - kMargin - h), w, h};
}

core::RectF place_selection_bar_popup(const SelectionBarLayout& layout, float width, float height, float preferred_x) {
    const auto& b = layout.bounds;
    const auto& bar = layout.bar;
    const auto& s = layout.selection;
    const float w = std::isfinite(width) ? std::clamp(width, 0.0f, b.width) : b.width;
    const float h = std::isfinite(height) ? std::clamp(height, 0.0f, b.height) : b.height;
    // Must come before the clamp, which would let a NaN through.
    if (!std::isfinite(preferred_x)) preferred_x = bar.x;
    float x = clamp_into(preferred_x, b.x, right(b) - w);
    const float above = bar.y - 4 - h;
    const float below = bottom(bar) + 4;
    const bool fits_below = below + h <= bottom(b);
    // The popup opens away from the selection: above a bar that lies above it, below a bar that
    // lies below it. Half a pixel of overlap is tolerated so that fractional edges still count as
    // apart.
    if (bottom(bar) <= s.y + 0.5f && above >= b.y) return {x, above, w, h};
    if (bottom(s) <= bar.y + 0.5f && fits_below) return {x, below, w, h};
    // Reached when the bar overlaps the selection vertically or its outer side lacks room. The
    // left of the selection is tried before the right, then below the bar, then above it clamped
    // into the bounds.
    const float side_y = clamp_into(std::min(bar.y, s.y), b.y, bottom(b) - h);
    if (s.x - 4 - w >= b.x) return {s.x - 4 - w, side_y, w, h};
    if (right(s) + 4 + w <= right(b)) return {right(s) + 4, side_y, w, h};
    if (fits_below) return {x, below, w, h};
    return {x, clamp_into(above, b.y, bottom(b) - h), w, h};
}

core::RectF popup_rect_for_kind(const ToolbarLayoutSnapshot& snapshot, float width, float height) {
    if (snapshot.popup.kind == PopupKind::Finish && snapshot.selection_bar.form != SelectionBarForm::None)
        return place_selection_bar_popup(snapshot.selection_bar, width, height,
                                         snapshot.selection_bar.bar.x + snapshot.selection_bar.finish_offset);
    // Stays empty when the kind has no anchor or its element was not recorded; the popup is then
    // aligned with the toolbar's right edge.
    std::optional<core::PointF> anchor;
    if (const auto id = popup_anchor_id(snapshot.popup.kind, snapshot.popup.sub_index))
        if (const auto at = snapshot.centres.find(std::string(*id)); at != snapshot.centres.end()) anchor = at->second;
    return place_toolbar_popup(snapshot.toolbar, width, height, anchor, true);
}

bool points_match_within_pixel(core::PointF a, core::PointF b, float scale) {
    // The tolerance is measured after scaling: at scale 1.5 a difference of 0.6 gives 0.9 and
    // matches, while 0.7 gives 1.05 and does not. NaN never matches.
    return std::abs(a.x - b.x) * scale <= 1 && std::abs(a.y - b.y) * scale <= 1;
}

core::Result<core::PointF> snapshot_element_centre(const ToolbarLayoutSnapshot& snapshot, std::string_view id) {
    const auto at = snapshot.centres.find(std::string(id));
    if (at == snapshot.centres.end()) return core::Error::internal("未绘制控件：" + std::string(id));
    return at->second;
}

core::Result<void> probe_primary_toolbar_stable(const ToolbarLayoutSnapshot& before,
                                                const ToolbarLayoutSnapshot& after, float scale) {
    constexpr std::string_view kId = "primary-toolbar";
    BRIVANTA_TRY(const auto centre_before, snapshot_element_centre(before, kId));
    BRIVANTA_TRY(const auto centre_after, snapshot_element_centre(after, kId));
    // The layout rectangle is compared exactly, while the painted centre gets the pixel tolerance.
    if (before.toolbar.toolbar != after.toolbar.toolbar ||
        !points_match_within_pixel(centre_before, centre_after, scale))
        return core::Error::internal("切换属性/选择/弹窗改变一级栏位置或尺寸");
    return {};
}

bool probe_popup_centred(const ToolbarLayoutSnapshot& snapshot, float width, float height, core::PointF measured,
                         float scale) {
    const auto rect = popup_rect_for_kind(snapshot, width, height);
    return points_match_within_pixel({rect.x + rect.width / 2, rect.y + rect.height / 2}, measured, scale);
}

}  // namespace brivanta::toolbar
