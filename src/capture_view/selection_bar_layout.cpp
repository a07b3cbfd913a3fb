/*
 * Finds the place for a bar near the selection, working in screen units divided by the scale. It
 * proposes positions around the selection, the obstacles and the screen corners, clamps them to
 * the screen and scores them for each bar variant that is tried. A position free of obstacles and
 * of the selection's margin beats any that isn't; cost decides among the free ones.
 */
#include "capture_view/selection_bar_layout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brivanta::capture_view {

namespace {

bool usable(const core::RectF& r) {
    // The far edges are tested too, since two finite floats can add up to infinity.
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height) && r.width > 0 &&
           r.height > 0 && std::isfinite(r.x + r.width) && std::isfinite(r.y + r.height);
}

float overlap_area(float ax, float ay, float aw, float ah, const core::RectF& b) {
    const float w = std::min(ax + aw, b.x + b.width) - std::max(ax, b.x);
    const float h = std::min(ay + ah, b.y + b.height) - std::max(ay, b.y);
    return w > 0 && h > 0 ? w * h : 0.0f;
}

struct Candidate {
    float x = 0, y = 0;
};

struct Scored {
    float x = 0, y = 0, width = 0;
    float cost = 0;
    float overlap = 0;
    bool touches = false;
    SelectionBarVariant variant = SelectionBarVariant::StyleMenu;
};

}  // namespace

SelectionBarLayout layout_selection_bar(const SelectionBarInput& input) {
    SelectionBarLayout out;
    if (!input.plain_capture) return out;
    // A scale that isn't finite or is below 1/64 counts as 1, which keeps the divisions below
    // finite.
    const float s = std::isfinite(input.scale) && input.scale >= 0.015625f ? input.scale : 1.0f;
    // Obstacles are used as given, without division by the scale, so they must already be in the
    // bar's units.
    std::vector<core::RectF> obstacles;
    for (const auto& r : input.obstacles) {
        if (usable(r)) obstacles.push_back(r);
    }
    const float sel_l = static_cast<float>(input.selection.x) / s, sel_t = static_cast<float>(input.selection.y) / s;
    // The far edge is added in 64 bits so that it can't wrap, and the width is the difference of
    // the two scaled edges.
    const float sel_w = std::max(static_cast<float>(std::uint64_t{input.selection.x} + input.selection.width) / s - sel_l, 0.0f);
    const float sel_h = std::max(static_cast<float>(std::uint64_t{input.selection.y} + input.selection.height) / s - sel_t, 0.0f);
    const float sel_r = sel_l + sel_w, sel_b = sel_t + sel_h;
    const float sx = static_cast<float>(input.screen.x) / s, sy = static_cast<float>(input.screen.y) / s;
    const float sw = static_cast<float>(input.screen.width) / s, sh = static_cast<float>(input.screen.height) / s;
    out.screen = {sx, sy, sw, sh};
    out.selection = {sel_l, sel_t, sel_w, sel_h};
    // Gap between bar and selection: 10 at scale 1, 7 at scale 2.
    const float d = 6.0f / s + 4.0f;
    const float h = std::min(sh, 34.0f);
    const float base = input.size_text_width + 124.0f;
    // With a size text 80 wide, base is 204, the menu bar 267 plus its label and the inline bar
    // 392.
    float menu_width = base + 63.0f + input.widest_look_label;
    float inline_width = base + 188.0f;
    if (!(std::isfinite(menu_width) && menu_width > 0)) menu_width = 1;
    if (!(std::isfinite(inline_width) && inline_width > 0)) inline_width = std::max(menu_width, 1.0f);

    std::optional<Scored> best_clear, best_other;
    const auto evaluate = [&](SelectionBarVariant variant, float width, float variant_penalty) {
        const float p = std::min(width, sw);
        std::vector<Candidate> candidates;
        std::vector<float> xs = {sel_l, sel_r - p}, ys = {sel_t, sel_b - h};
        for (const auto& r : obstacles) {
            xs.push_back(r.x + r.width + 4);
            xs.push_back(r.x - 4 - p);
            ys.push_back(r.y + r.height + 4);
            ys.push_back(r.y - 4 - h);
        }
        for (float x : xs) {
            candidates.push_back({x, sel_t - d - h});
            candidates.push_back({x, sel_b + d});
        }
        for (float y : ys) {
            candidates.push_back({sel_l - d - p, y});
            candidates.push_back({sel_r + d, y});
        }
        for (const auto& r : obstacles) {
            for (float x : {sel_l, r.x, r.x + r.width - p}) {
                candidates.push_back({x, r.y - 4 - h});
                candidates.push_back({x, r.y + r.height + 4});
            }
        }
        // Inside corners, inset by d; the max keeps the inner size from going negative in a small
        // selection.
        for (float x : {sel_l + d, sel_l + d + std::max(sel_w - 2 * d, 0.0f) - p}) {
            for (float y : {sel_t + d, sel_t + d + std::max(sel_h - 2 * d, 0.0f) - h}) candidates.push_back({x, y});
        }
        for (float x : {sx + 12, sx + sw - p - 12}) {
            for (float y : {sy + 12, sy + sh - h - 12}) candidates.push_back({x, y});
        }
        for (auto c : candidates) {
            if (!std::isfinite(c.x) || !std::isfinite(c.y)) continue;
            // std::clamp needs its upper bound not to be below the lower one, which the max
            // ensures.
            const float x = std::clamp(c.x, sx, std::max(sx, sx + sw - p));
            const float y = std::clamp(c.y, sy, std::max(sy, sy + sh - h));
            const float in_l = sel_l + d, in_t = sel_t + d, in_r = sel_r - d, in_b = sel_b - d;
            const bool inside = in_r > in_l && in_b > in_t && x >= in_l - 0.01f && y >= in_t - 0.01f &&
                                x + p <= in_r + 0.01f && y + h <= in_b + 0.01f;
            // Measures overlap with the selection grown by d. A bar exactly d away has none, and
            // 0.01 absorbs rounding.
            const float ox = std::min(x + p, sel_r + d) - std::max(x, sel_l - d);
            const float oy = std::min(y + h, sel_b + d) - std::max(y, sel_t - d);
            const bool touches = ox > 0.01f && oy > 0.01f && !inside;
            float overlap = 0;
            // Growing obstacles by 4 matches the gap used for the candidates, so a bar placed
            // beside one doesn't count as overlapping it.
            for (const auto& r : obstacles) overlap += overlap_area(x, y, p, h, {r.x - 4, r.y - 4, r.width + 8, r.height + 8});
            // Together dx and dy give the distance from the bar to the selection's top left
            // corner. At scale 1 an inline bar above, left aligned, costs 10; below a selection
            // 300 tall it costs 310 + 32 = 342.
            const float dx = std::max({sel_l - (x + p), x - sel_l, 0.0f});
            const float dy = std::max({sel_t - (y + h), y - sel_t, 0.0f});
            float penalty = 40;
            if (inside) penalty = 400;
            else if (y + h <= sel_t + 0.01f) penalty = 0;
            else if (x + p <= sel_l + 0.01f) penalty = 24;
            else if (y >= sel_b - 0.01f) penalty = 32;
            const Scored scored{x, y, p, std::hypot(dx, dy) + penalty + variant_penalty, overlap, touches, variant};
            if (overlap == 0 && !touches) {
                if (!best_clear || scored.cost < best_clear->cost) best_clear = scored;
            } else {
                // Without a free position the smallest covered area wins, touching the selection's
                // margin adds 1, and cost breaks ties.
                const float rank = overlap + (touches ? 1.0f : 0.0f);
                const float best_rank = best_other ? best_other->overlap + (best_other->touches ? 1.0f : 0.0f) : 0;
                if (!best_other || rank < best_rank || (rank == best_rank && scored.cost < best_other->cost)) best_other = scored;
            }
        }
    };
    if (inline_width <= sw) evaluate(SelectionBarVariant::InlineLooks, inline_width, 0);
    // The 16 favours the inline bar: among free positions the menu wins only when it is more than
    // 16 cheaper before this penalty, since a tie keeps the earlier find.
    evaluate(SelectionBarVariant::StyleMenu, menu_width, 16);
    const auto& chosen = best_clear ? best_clear : best_other;
    if (!chosen) {
        out.bar = {sx, sy, std::max(std::min(menu_width, sw), 0.0f), h};
        out.variant = SelectionBarVariant::StyleMenu;
        return out;
    }
    out.bar = {chosen->x, chosen->y, chosen->width, h};
    out.variant = chosen->variant;
    return out;
}

}  // namespace brivanta::capture_view
