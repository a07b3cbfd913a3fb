/*
 * Computes where result panels and the QR card go, from rectangles alone. The side panel routine
 * gives an answer for every input, shrinking or moving the panel as needed, and the formula panel
 * is that routine at a fixed size. The inset variant keeps the requested size exactly and returns
 * nothing when no candidate is clear. The QR routine knows no obstacles and only flips and clamps
 * around its anchor.
 */
#include "canvas/result_panel_placement.hpp"

#include <algorithm>
#include <cmath>
#include <compare>

namespace brivanta::canvas {
namespace {

constexpr float kInset = 8;
constexpr float kGap = 12;

// Strict comparisons make touching edges count as clear: a panel ending at x 100 does not overlap
// an obstacle starting at 100.
bool overlaps(const core::RectF& a, const core::RectF& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

bool usable_obstacle(const core::RectF& o) {
    return std::isfinite(o.x) && std::isfinite(o.y) && std::isfinite(o.width) && std::isfinite(o.height) &&
           o.width > 0 && o.height > 0;
}

// One panel column: its height and top for the three layouts against the target.
struct Heights {
    float main = 0, main_top = 0;
    float above = 0, above_top = 0;
    bool above_usable = false;
    float tall = 0, tall_top = 0;
};

}  // namespace

PanelPlacement place_result_panel(const core::RectF& c, const core::RectF& t, const std::optional<core::RectF>& obstacle,
                                  float pw, float ph) {
    // An empty or non-finite obstacle is treated as if none were shown.
    const std::optional<core::RectF> o = obstacle && usable_obstacle(*obstacle) ? obstacle : std::nullopt;
    // The floor of 1 keeps the size positive in a container no wider than both insets: a width of
    // 10 would otherwise give -6.
    const float wp = std::max(std::min(c.width - 2 * kInset, pw), 1.0f);
    const float h_max = std::max(c.height - 2 * kInset, 1.0f);
    const float left_limit = c.x + kInset, right_limit = c.x + c.width - kInset;
    const float top_limit = c.y + kInset, bottom_limit = c.y + c.height - kInset;
    // Keeps the target's top unless the panel would run past the bottom, then shifts it up: in a
    // container from 0 to 600, a target at 300 and a height of 480 give a top of 112. The inner
    // max keeps the upper bound from falling below the lower one, which std::clamp requires.
    const auto top_for = [&](float height) {
        return std::clamp(t.y, top_limit, std::max(top_limit, bottom_limit - height));
    };

    Heights h;
    h.main = std::min(h_max, std::max(ph, t.height));
    h.main_top = top_for(h.main);
    if (o) {
        // The height from the target's top down to 8 above the obstacle. The layout counts only if
        // this holds the full preferred height, so a panel beside the target is not squeezed here.
        const float room = o->y - kInset - t.y;
        h.above = std::min(h_max, std::max(ph, room));
        h.above_top = top_for(h.above);
        h.above_usable = o->y > t.y && room >= ph;
    }
    // An obstacle starting at or below the target's top extends the span the panel matches. One
    // starting higher adds no height, though it still pushes the panel sideways through xr2 and
    // xl2.
    const float extent = o && o->y >= t.y ? std::max(t.y + t.height, o->y + o->height) : t.y + t.height;
    h.tall = std::min(h_max, std::max(ph, extent - t.y));
    h.tall_top = top_for(h.tall);

    const auto fits = [&](float x) { return x >= left_limit && x + wp <= right_limit; };
    const auto clear = [&](const core::RectF& r) { return !o || !overlaps(r, *o); };
    // The three layouts at one side: beside the target, above the obstacle, beside both.
    const auto at_side = [&](float x, float x_both, PanelSide side) -> std::optional<PanelPlacement> {
        // x_both is at least as far out as x, so when x does not fit the whole side is given up.
        if (!fits(x)) return std::nullopt;
        const core::RectF main{x, h.main_top, wp, h.main};
        if (clear(main)) return PanelPlacement{main, side};
        const core::RectF above{x, h.above_top, wp, h.above};
        if (h.above_usable && clear(above)) return PanelPlacement{above, side};
        const core::RectF tall{x_both, h.tall_top, wp, h.tall};
        if (fits(x_both) && clear(tall)) return PanelPlacement{tall, side};
        return std::nullopt;
    };
    // Without an obstacle the value is a placeholder: clear() then accepts the first layout and
    // x_both is not reached.
    const float xr2 = o ? std::max(t.x + t.width, o->x + o->width) + kGap : 0;
    const float xl2 = o ? std::min(t.x, o->x) - kGap - wp : 0;
    if (auto right = at_side(t.x + t.width + kGap, xr2, PanelSide::right)) return *right;
    if (auto left = at_side(t.x - kGap - wp, xl2, PanelSide::left)) return *left;

    // Neither side worked, so the panel covers the area at the right edge. The max matters only in
    // a tiny container, where right_limit - wp would fall left of the container.
    PanelPlacement fallback{{std::max(c.x, right_limit - wp), h.main_top, wp, h.main}, PanelSide::inside};
    if (o && overlaps(fallback.rect, *o)) {
        // Free height above and below the obstacle, 8 away from it and from the container's edge.
        // With a 600 high container at 0, an obstacle at 400 that is 40 high and a preferred
        // height of 480, above is 384 and below 144; only above reaches 240, so the panel gets top
        // 8 and height 384.
        const float above = o->y - kInset - top_limit;
        const float below = bottom_limit - (o->y + o->height + kInset);
        const bool above_ok = above >= ph / 2, below_ok = below >= ph / 2;
        const auto put_above = [&] { fallback.rect.y = top_limit, fallback.rect.height = std::min(h_max, above); };
        const auto put_below = [&] { fallback.rect.y = o->y + o->height + kInset, fallback.rect.height = below; };
        if (above_ok && below_ok) {
            // Equal room goes below. If neither strip reaches half the preferred height, the panel
            // stays where it was.
            if (std::strong_order(below, above) < 0) put_above();
            else put_below();
        } else if (above_ok) {
            put_above();
        } else if (below_ok) {
            put_below();
        }
    }
    return fallback;
}

PanelPlacement place_formula_panel(const core::RectF& container, const core::RectF& target,
                                   const std::optional<core::RectF>& obstacle) {
    return place_result_panel(container, target, obstacle, 480, 480);
}

std::optional<PanelPlacement> place_result_panel_inset(const core::RectF& container, const core::RectF& target,
                                                       float pw, float ph, std::span<const core::RectF> obstacles) {
    // The far edges are tested too, since two finite numbers can add up to infinity.
    const auto finite = [](const core::RectF& r) {
        return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height) &&
               std::isfinite(r.x + r.width) && std::isfinite(r.y + r.height);
    };
    if (!finite(container) || !finite(target) || !std::isfinite(pw) || !std::isfinite(ph)) return std::nullopt;
    if (!std::ranges::all_of(obstacles, finite)) return std::nullopt;
    if (!(container.width > 0 && container.height > 0 && target.width > 0 && target.height > 0 && pw > 0 && ph > 0))
        return std::nullopt;
    const core::RectF area{container.x + kInset, container.y + kInset, container.width - 2 * kInset,
                           container.height - 2 * kInset};
    // A box larger than the area can never be placed inside it.
    if (pw > area.width || ph > area.height) return std::nullopt;

    const float right = area.x + area.width, bottom = area.y + area.height;
    // Relies on the size check above: a box larger than the area would put clamp's upper bound
    // below its lower one.
    const float x_along = std::clamp(target.x, area.x, right - pw);
    const float y_along = std::clamp(target.y, area.y, bottom - ph);
    // The order is the priority; the first clear candidate wins.
    const struct {
        float x, y;
        PanelSide side;
    } candidates[] = {
        {target.x + target.width + kGap, y_along, PanelSide::right},
        {target.x - kGap - pw, y_along, PanelSide::left},
        {x_along, target.y + target.height + kGap, PanelSide::inside},
        {x_along, target.y - kGap - ph, PanelSide::inside},
    };
    for (const auto& c : candidates) {
        const core::RectF box{c.x, c.y, pw, ph};
        // Only the coordinate along the target's edge was clamped, so the other may still lie
        // outside the area.
        const bool inside = box.x >= area.x && box.x + pw <= right && box.y >= area.y && box.y + ph <= bottom;
        // Obstacles are not filtered by size here: one of zero size strictly within the box still
        // blocks it.
        if (inside && std::ranges::none_of(obstacles, [&](const core::RectF& o) { return overlaps(box, o); }))
            return PanelPlacement{box, c.side};
    }
    return std::nullopt;
}

core::PointF place_qr_popup(float ax, float ay, float height, float cw, float ch) {
    constexpr float kBeside = 22;
    // The card starts 14 above the anchor, or ends 14 below it when there is too little room
    // downwards. With height 200 and a container 800 high, an anchor at 100 gives 86 and one at
    // 700 gives 514.
    float y = ay + height + kInset <= ch ? ay - 14 : ay - height + 14;
    // The outer max lets the top inset win when the card is taller than the container.
    y = std::max(std::min(y, ch - height - kInset), kInset);
    if (ax + kBeside + kQrCardWidth + kInset <= cw) return {ax + kBeside, y};
    if (ax - kBeside - kQrCardWidth >= kInset) return {ax - kBeside - kQrCardWidth, y};
    const float x = std::max(std::min(ax - kQrCardWidth / 2, cw - kQrCardWidth - kInset), kInset);
    // The card now shares the anchor's column, so y is worked out anew to leave 22 between them
    // where there is room.
    y = ay + kBeside + height + kInset <= ch ? ay + kBeside : std::max(ay - kBeside - height, kInset);
    return {x, y};
}

}  // namespace brivanta::canvas
