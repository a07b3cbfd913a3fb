/*
 * Chooses a panel position by trying a finite set of candidates and keeping the cheapest free one.
 * Candidate x and y values come from the preferred place, the edges of the bounds and the edges of
 * the obstacles, because the nearest free spot is either the preferred one or touches one of these
 * limits. Cost is the horizontal plus vertical distance from the preferred place. The sums are
 * done in double and narrowed to float only for the answer.
 */
#include "ocr/panel/floating_panel_placement.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <vector>

namespace brivanta::ocr {

namespace {

constexpr double kGap = 8.0;

bool valid(const PanelRect& r) {
    const double right = double{r.x} + r.width, bottom = double{r.y} + r.height;
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height) &&
           r.width > 0 && r.height > 0 && std::isfinite(right) && std::isfinite(bottom);
}

// Sorted by `less`, consecutive equal values dropped.
std::vector<double> ordered(std::vector<double> values, auto less) {
    // Sorting has to come first, as std::unique drops only neighbouring equals.
    std::ranges::sort(values, less);
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

}  // namespace

std::optional<PanelPosition> place_floating_panel(const PanelRect& bounds, const PanelRect& anchor, float width,
                                                  float height, float preferred_x, bool prefer_below,
                                                  std::span<const PanelRect> obstacles) {
    if (!valid(bounds) || !valid(anchor) || !std::isfinite(width) || !std::isfinite(height) || !(width > 0) ||
        !(height > 0) || width > bounds.width || height > bounds.height || !std::isfinite(preferred_x) ||
        !std::ranges::all_of(obstacles, valid))
        return std::nullopt;
    const double left = bounds.x, top = bounds.y;
    const double right = left + bounds.width, bottom = top + bounds.height;
    const double a_left = anchor.x, a_top = anchor.y;
    const double a_right = a_left + anchor.width, a_bottom = a_top + anchor.height;
    // The anchor must overlap the bounds by some area; merely touching an edge is refused.
    if (!(a_left < right && a_right > left && a_top < bottom && a_bottom > top)) return std::nullopt;
    const double w = width, h = height;

    const double min_x = left, max_x = right - w;
    const double p = std::min(max_x, std::max(double{preferred_x}, min_x));
    std::vector<double> xs = {p, min_x, max_x};
    for (const auto& o : obstacles) {
        xs.push_back(double{o.x} - kGap - w);
        xs.push_back(double{o.x} + o.width + kGap);
    }
    std::erase_if(xs, [&](double x) { return !std::isfinite(x) || x < min_x || x > max_x; });
    // Nearest to the preferred x first, and the left one of two equally near. Since only a
    // strictly lower cost replaces the best, this order settles ties.
    xs = ordered(std::move(xs), [&](double a, double b) {
        const auto by_distance = std::strong_order(std::abs(a - p), std::abs(b - p));
        return by_distance != 0 ? by_distance < 0 : std::strong_order(a, b) < 0;
    });

    // An anchor from y 100 to 120 and a panel 50 high give below = 128 and above = 42.
    const double below = a_bottom + kGap, above = a_top - kGap - h;
    const double preferred_y = prefer_below ? below : above;
    const auto free_at = [&](double x, double y) {
        return std::ranges::none_of(obstacles, [&](const PanelRect& o) {
            // The comparisons are strict, so a panel exactly 8 px from an obstacle is free; the
            // candidates built from obstacle edges rely on that.
            return x + w + kGap > o.x && x < double{o.x} + o.width + kGap && y + h + kGap > o.y &&
                   y < double{o.y} + o.height + kGap;
        });
    };
    std::optional<PanelPosition> best;
    double best_cost = 0;
    // Both sides are always searched, with cost measured from the preferred side's y. With the
    // numbers 128 and 42, crossing over costs 86, so at equal x the preferred side wins while its
    // free place is at most 86 px from its target.
    for (const bool side_below : {prefer_below, !prefer_below}) {
        const double target = side_below ? below : above;
        std::vector<double> ys = {target, top, bottom - h};
        for (const auto& o : obstacles) {
            ys.push_back(double{o.y} - kGap - h);
            ys.push_back(double{o.y} + o.height + kGap);
        }
        std::erase_if(ys, [&](double y) {
            // The anchor is not among the obstacles, so this limit on y is what keeps the panel
            // clear of it.
            return !std::isfinite(y) || y < top || y > bottom - h || (side_below ? y < target : y > target);
        });
        ys = ordered(std::move(ys), [&](double a, double b) {
            return side_below ? std::strong_order(a, b) < 0 : std::strong_order(b, a) < 0;
        });
        for (const double y : ys) {
            for (const double x : xs) {
                if (!free_at(x, y)) continue;
                const double cost = std::abs(x - p) + std::abs(y - preferred_y);
                if (!best || cost < best_cost) {
                    best = PanelPosition{static_cast<float>(x), static_cast<float>(y)};
                    best_cost = cost;
                }
            }
        }
    }
    return best;
}

}  // namespace brivanta::ocr
