/*
 * Answers questions of overlap, containment, bounds and fit by arithmetic on its arguments alone,
 * with no shared state. The integer rectangle functions widen to 64 bits before adding an extent
 * to an origin, and the float rectangle functions first demand finite edges and a positive size.
 * Subtraction builds on the unsigned intersection, and both bounds functions run through one
 * template over the accumulator.
 */
#include "core/geometry.hpp"

#include <algorithm>
#include <cmath>

namespace brivanta::core {

namespace {

constexpr std::uint64_t kLargestEdge = std::numeric_limits<std::uint32_t>::max();

// Saturates where a 32-bit sum would wrap: origin 4294967290 with extent 10 gives 4294967295, not
// 4.
std::uint64_t far_edge(std::uint32_t origin, std::uint32_t extent) {
    return std::min<std::uint64_t>(std::uint64_t{origin} + extent, kLargestEdge);
}

template <class Range>
RectF bounds_of(const Range& points) {
    BoundsAccumulator box;
    for (const PointF& p : points) box.extend(p);
    // The accumulator starts at NaN, so a set with no numeric x still has NaN here and gives the
    // zero rectangle, as does an infinite smallest x.
    if (!std::isfinite(box.min_x)) return {};
    return box.rect();
}

}  // namespace

// A zero or negative extent holds no point, since nothing is both at or past the left edge and
// before left + width.
bool contains(const Rect<std::int32_t>& rect, Point<std::int32_t> point) {
    return point.x >= rect.x && point.y >= rect.y &&
           std::int64_t{point.x} < std::int64_t{rect.x} + rect.width &&
           std::int64_t{point.y} < std::int64_t{rect.y} + rect.height;
}

// Shared edges count as inside: an inner span from 5 to 10 lies within an outer one from 0 to 10.
bool contains(const Rect<std::int32_t>& outer, const Rect<std::int32_t>& inner) {
    return inner.width > 0 && inner.height > 0 && inner.x >= outer.x && inner.y >= outer.y &&
           std::int64_t{inner.x} + inner.width <= std::int64_t{outer.x} + outer.width &&
           std::int64_t{inner.y} + inner.height <= std::int64_t{outer.y} + outer.height;
}

std::optional<Rect<std::int32_t>> intersect(const Rect<std::int32_t>& a, const Rect<std::int32_t>& b) {
    const std::int64_t left = std::max(a.x, b.x);
    const std::int64_t top = std::max(a.y, b.y);
    const std::int64_t right = std::min(std::int64_t{a.x} + a.width, std::int64_t{b.x} + b.width);
    const std::int64_t bottom = std::min(std::int64_t{a.y} + a.height, std::int64_t{b.y} + b.height);
    if (right <= left || bottom <= top) return std::nullopt;
    // The casts lose nothing: left and top are origins of a or b, and the overlap is no larger
    // than either rectangle's extent.
    return Rect<std::int32_t>{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                              static_cast<std::int32_t>(right - left), static_cast<std::int32_t>(bottom - top)};
}

bool fits_within(const Rect<std::uint32_t>& rect, std::uint32_t width, std::uint32_t height) {
    // 64-bit sums: an x of 4294967295 must not wrap round to a small right edge.
    const std::uint64_t right = std::uint64_t{rect.x} + rect.width;
    const std::uint64_t bottom = std::uint64_t{rect.y} + rect.height;
    // Ending exactly on the image's edge is allowed: x 90 with width 10 fits a width of 100, x 91
    // does not.
    return rect.width != 0 && rect.height != 0 && right <= kLargestEdge && bottom <= kLargestEdge &&
           right <= width && bottom <= height;
}

std::optional<Rect<std::uint32_t>> intersect(const Rect<std::uint32_t>& a, const Rect<std::uint32_t>& b) {
    const std::uint64_t left = std::max(a.x, b.x);
    const std::uint64_t top = std::max(a.y, b.y);
    const std::uint64_t right = std::min(far_edge(a.x, a.width), far_edge(b.x, b.width));
    const std::uint64_t bottom = std::min(far_edge(a.y, a.height), far_edge(b.y, b.height));
    // Spans 0 to 10 and 6 to 16 give left 6, right 10 and a width of 4; spans 0 to 6 and 6 to 16
    // only touch and give none.
    if (right <= left || bottom <= top) return std::nullopt;
    return Rect<std::uint32_t>{static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top),
                               static_cast<std::uint32_t>(right - left), static_cast<std::uint32_t>(bottom - top)};
}

std::vector<Rect<std::uint32_t>> subtract(const Rect<std::uint32_t>& a, const Rect<std::uint32_t>& b) {
    const auto met = intersect(a, b);
    if (!met) return {a};
    std::vector<Rect<std::uint32_t>> parts;
    const std::uint64_t a_right = far_edge(a.x, a.width), a_bottom = far_edge(a.y, a.height);
    const std::uint64_t right = far_edge(met->x, met->width), bottom = far_edge(met->y, met->height);
    // The bands above and below take the full width of `a`, the side bands only the height of the
    // overlap, so no two bands overlap. A 10 × 10 square minus a 4 × 4 one at (3, 3) gives 10 × 3
    // twice and 3 × 4 twice: 84 pixels, which is 100 − 16.
    if (met->y > a.y) parts.push_back({a.x, a.y, a.width, met->y - a.y});
    if (bottom < a_bottom) parts.push_back({a.x, static_cast<std::uint32_t>(bottom), a.width,
                                            static_cast<std::uint32_t>(a_bottom - bottom)});
    if (met->x > a.x) parts.push_back({a.x, met->y, met->x - a.x, met->height});
    if (right < a_right) parts.push_back({static_cast<std::uint32_t>(right), met->y,
                                          static_cast<std::uint32_t>(a_right - right), met->height});
    return parts;
}

bool is_finite_positive(const RectF& r) {
    // The sums are checked as well, because a finite x and a finite width can still add up to
    // infinity.
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && r.width > 0.0f &&
           std::isfinite(r.height) && r.height > 0.0f && std::isfinite(r.x + r.width) &&
           std::isfinite(r.y + r.height);
}

std::optional<RectF> intersect(const RectF& a, const RectF& b) {
    if (!is_finite_positive(a) || !is_finite_positive(b)) return std::nullopt;
    const float left = std::max(a.x, b.x), right = std::min(a.x + a.width, b.x + b.width);
    const float top = std::max(a.y, b.y), bottom = std::min(a.y + a.height, b.y + b.height);
    // Rounding can close a gap: at x 16777216 a width of 0.5 does not move the right edge in
    // float, so such a rectangle overlaps nothing.
    if (!(right > left) || !(bottom > top)) return std::nullopt;
    return RectF{left, top, right - left, bottom - top};
}

bool nearly_equal(const RectF& a, const RectF& b, float tolerance) {
    // A negative, NaN or infinite tolerance answers false; 0 asks for exact equality.
    if (!(tolerance == 0.0f || (tolerance > 0.0f && std::isfinite(tolerance)))) return false;
    if (!is_finite_positive(a) || !is_finite_positive(b)) return false;
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance &&
           std::abs(a.width - b.width) <= tolerance && std::abs(a.height - b.height) <= tolerance;
}

RectF points_bounds(std::span<const PointF> points) { return bounds_of(points); }

RectF quad_bounds(const PointF (&corners)[4]) { return bounds_of(corners); }

// Points are paired by index, so the same points in another order do not match; two empty sets do.
bool points_are_translation(std::span<const PointF> cached, std::span<const PointF> moved, float dx, float dy) {
    if (cached.size() != moved.size()) return false;
    for (std::size_t i = 0; i < cached.size(); ++i) {
        const PointF a = cached[i], b = moved[i];
        const float magnitude = std::max({std::abs(a.x), std::abs(a.y), std::abs(b.x), std::abs(b.y)});
        // The floor of 0.001 rules up to a magnitude of about 2097; at 10000 the tolerance is
        // about 0.0048.
        const float tolerance = std::max(4.0f * 1.1920929e-7f * magnitude, 0.001f);
        // The comparisons are negated so that a NaN, which fails every `<=`, counts as a mismatch.
        if (!(std::abs(b.x - (a.x + dx)) <= tolerance) || !(std::abs(b.y - (a.y + dy)) <= tolerance))
            return false;
    }
    return true;
}

ContainFit fit_contain_centered(std::uint32_t content_width, std::uint32_t content_height, std::uint32_t box_width,
                                std::uint32_t box_height) {
    // Raising 0 to 1 keeps the divisions below from dividing by zero.
    const auto side = [](std::uint32_t value) { return static_cast<float>(std::max(value, 1u)); };
    const float width = side(content_width);
    const float height = side(content_height);
    const float box_w = side(box_width);
    const float box_h = side(box_height);
    const float across = box_w / width;
    const float down = box_h / height;
    const float scale = std::isnan(across) ? down : std::min(across, down);
    // Content of 200 × 100 in a box of 100 × 100 has ratios 0.5 and 1; the smaller wins, giving
    // scale 0.5 and offset (0, 25).
    return {(box_w - width * scale) / 2, (box_h - height * scale) / 2, scale};
}

std::optional<Point<double>> pixel_center_in_rect(double x, double y, std::uint32_t width, std::uint32_t height,
                                                  const Rect<double>& rect) {
    if (width == 0 || height == 0 || !std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    if (x < 0 || y < 0 || x > width - 1.0 || y > height - 1.0) return std::nullopt;
    const double right = rect.x + rect.width, bottom = rect.y + rect.height;
    for (const double edge : {rect.x, rect.y, rect.width, rect.height, right, bottom}) {
        if (!std::isfinite(edge)) return std::nullopt;
    }
    // The edges are compared too, since a tiny width added to a large x can round away and leave
    // right equal to left.
    if (!(rect.width > 0) || !(rect.height > 0) || !(right > rect.x) || !(bottom > rect.y)) return std::nullopt;
    // Pixel 0 of a width of 4, drawn into a rectangle at left 10 with width 8, lands at 10 + 0.5 /
    // 4 × 8 = 11; pixel 3 lands at 17.
    return Point<double>{rect.x + (x + 0.5) / width * rect.width, rect.y + (y + 0.5) / height * rect.height};
}

}  // namespace brivanta::core
