/*
 * Rectangle and point helpers for painting: bounds, conversion of float rectangles to pixels, hit
 * tests of effect shapes and comparison of shifted point lists. Float rectangles go through a
 * saturating conversion and a corner clamp before they are cut to a canvas. The hit test turns the
 * point into the shape's unrotated frame instead of turning the shape. The pixel mask calls that
 * test for rounded shapes and carries its own copy of the arithmetic for sharp-cornered ones, so
 * the two must stay in step.
 */
#include "render/geometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brivanta::geometry {

namespace {

// f32 → i32 as a saturating conversion: values beyond the range saturate, NaN becomes 0.
std::int32_t saturate_to_i32(float value) {
    // NaN fails both comparisons below and must not reach the cast, whose result would be
    // undefined.
    if (std::isnan(value)) return 0;
    // As a float this constant is 2147483648, so the test catches the values that do not fit; the
    // next smaller float, 2147483520, converts exactly.
    if (value >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// A template so that spans and fixed arrays share one loop.
template <class Range>
RectF bounds_of(const Range& points) {
    BoundsAccumulator box;
    for (const PointF& p : points) box.extend(p);
    // min_x is still NaN when no point had a usable x, as with an empty set.
    if (!std::isfinite(box.min_x)) return {};
    return box.rect();
}

}  // namespace

PixelRect rect_from_corners_clamped(std::int32_t x0, std::int32_t y0, std::int32_t x1,
                                    std::int32_t y1, std::int32_t width, std::int32_t height) {
    // std::clamp needs its lower limit not to exceed the upper one, so negative sizes become 0
    // first.
    width = std::max(width, 0);
    height = std::max(height, 0);
    // Sorting the corners before clamping lets them come in either order and keeps right - left
    // from going negative: x0 = 12 and x1 = -3 with width 10 give left 0 and right 10.
    const std::int32_t left = std::clamp(std::min(x0, x1), 0, width);
    const std::int32_t right = std::clamp(std::max(x0, x1), 0, width);
    const std::int32_t top = std::clamp(std::min(y0, y1), 0, height);
    const std::int32_t bottom = std::clamp(std::max(y0, y1), 0, height);
    return {static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top),
            static_cast<std::uint32_t>(right - left), static_cast<std::uint32_t>(bottom - top)};
}

RectF points_bounds(std::span<const PointF> points) { return bounds_of(points); }

RectF quad_bounds(const PointF (&corners)[4]) { return bounds_of(corners); }

std::optional<PixelRect> pixel_rect_in_canvas(const RectF& rect, const PixelRect& canvas) {
    const std::int32_t x0 = saturate_to_i32(std::floor(rect.x));
    const std::int32_t y0 = saturate_to_i32(std::floor(rect.y));
    const std::int32_t x1 = saturate_to_i32(std::ceil(rect.x + rect.width));
    const std::int32_t y1 = saturate_to_i32(std::ceil(rect.y + rect.height));
    // Clamping to the canvas's far edges (not just its size) lets callers pass any rectangle of
    // the canvas, such as a tile, as the limit; for a canvas at the origin the two agree.
    const auto far_edge = [](std::uint32_t origin, std::uint32_t side) {
        // Added in 64 bits and capped at the largest int32, so a far edge cannot wrap or turn
        // negative.
        return static_cast<std::int32_t>(std::min<std::uint64_t>(std::uint64_t{origin} + side, 2147483647u));
    };
    const PixelRect clamped = rect_from_corners_clamped(x0, y0, x1, y1, far_edge(canvas.x, canvas.width),
                                                        far_edge(canvas.y, canvas.height));
    // The clamp above limits the near edges to 0, not to the canvas origin; this cut does the
    // rest. On a tile covering x 256 to 512, a rectangle from 250.4 with width 20 first becomes
    // 250 to 271, then 256 to 271.
    return render::intersect_pixel_rects(clamped, canvas);
}

namespace {

// The test itself, in this file so that the pixel mask's loop inlines it.
bool shape_contains(const EffectShape& shape, float px, float py, float tolerance) {
    if (!std::isfinite(px) || !std::isfinite(py) || !std::isfinite(tolerance)) return false;
    const RectF& b = shape.bounds;
    // Sharp corners are tested in float by turning the point about the shape's centre and
    // comparing it with the bounds. effect_shape_pixel_mask repeats these operations in this
    // order.
    if (shape.radius == 0.0f) {
        const float cx = shape.centre_x, cy = shape.centre_y;
        const float x = cx + (px - cx) * shape.cosine + (py - cy) * shape.negated_sine;
        const float y = cy + (py - cy) * shape.cosine - (px - cx) * shape.negated_sine;
        if (!std::isfinite(x) || !std::isfinite(y)) return false;
        return b.x - tolerance <= x && x <= b.x + b.width + tolerance && b.y - tolerance <= y &&
               y <= b.y + b.height + tolerance;
    }
    const double cx = static_cast<double>(b.x) + static_cast<double>(b.width) / 2.0;
    const double cy = static_cast<double>(b.y) + static_cast<double>(b.height) / 2.0;
    // The rounded case works in double from here on. With centre (10, 10), quarter 1 takes the
    // point (13, 10) to (10, 7), as the general formula does for cosine 0 and negated_sine 1.
    const double qpx = px, qpy = py;
    double x = 0.0, y = 0.0;
    if (shape.quarter_turn) {
        // Exact quarter turns about the centre keep rounding out of the containment test.
        switch (shape.quarter & 3u) {
            case 0: x = qpx; y = qpy; break;
            case 1: x = cx + (qpy - cy); y = cy - (qpx - cx); break;
            case 2: x = 2.0 * cx - qpx; y = 2.0 * cy - qpy; break;
            default: x = cx - (qpy - cy); y = cy + (qpx - cx); break;
        }
    } else {
        const double rcx = shape.centre_x, rcy = shape.centre_y;
        const double cosine = shape.cosine, negated_sine = shape.negated_sine;
        x = rcx + (qpx - rcx) * cosine + (qpy - rcy) * negated_sine;
        y = rcy + (qpy - rcy) * cosine - (qpx - rcx) * negated_sine;
        if (!std::isfinite(x) || !std::isfinite(y)) return false;
    }
    const double r = shape.radius;
    // Taking absolute offsets from the centre folds the four corners into one, and the box is
    // shrunk by the radius. For a 20 × 10 shape with radius 2, the offset (9, 4) gives qx = qy =
    // 1.
    const double qx = std::abs(x - cx) - (static_cast<double>(b.width) / 2.0 - r);
    const double qy = std::abs(y - cy) - (static_cast<double>(b.height) / 2.0 - r);
    const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
    // Signed distance to the outline, negative inside: the root measures how far the point is
    // outside the shrunk box, the second term how deep it is inside. The offset (9, 4) gives 1.414
    // - 2 = -0.586, inside; the bare corner (10, 5) gives 0.828, outside at tolerance 0.
    const double distance = std::sqrt(ox * ox + oy * oy) +
                            std::min(std::max(qx, qy), 0.0) - r;
    return distance <= static_cast<double>(tolerance);
}

}  // namespace

bool effect_shape_contains(const EffectShape& shape, float px, float py, float tolerance) {
    return shape_contains(shape, px, py, tolerance);
}

std::vector<std::uint8_t> effect_shape_pixel_mask(const EffectShape& shape, const PixelRect& rect) {
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(rect.area()));
    auto byte = mask.begin();
    // Uses the same exact comparison with zero as shape_contains, so both pick the same branch for
    // a shape.
    if (shape.radius != 0.0f) {
        for (std::uint32_t y = rect.y; y < rect.y + rect.height; ++y) {
            const float py = static_cast<float>(y) + 0.5f;
            for (std::uint32_t x = rect.x; x < rect.x + rect.width; ++x)
                *byte++ = shape_contains(shape, static_cast<float>(x) + 0.5f, py, 0.0f) ? 1 : 0;
        }
        return mask;
    }
    // The sharp-cornered test of `shape_contains` at tolerance 0 with the terms of the row taken
    // out of the loop: the same operations in the same order, so the same result, and a loop
    // without branches. Pixel centres are always finite.
    const RectF& b = shape.bounds;
    const float left = b.x - 0.0f, right = b.x + b.width + 0.0f, top = b.y - 0.0f, bottom = b.y + b.height + 0.0f;
    const float cx = shape.centre_x, cy = shape.centre_y;
    for (std::uint32_t y = rect.y; y < rect.y + rect.height; ++y) {
        const float py = static_cast<float>(y) + 0.5f;
        // These two terms depend on y alone. The additions in the loop keep the grouping of the
        // full formula, since regrouping floats could flip a pixel on an edge.
        const float across = (py - cy) * shape.negated_sine, down = cy + (py - cy) * shape.cosine;
        for (std::uint32_t x = rect.x; x < rect.x + rect.width; ++x) {
            const float px = static_cast<float>(x) + 0.5f;
            const float tx = cx + (px - cx) * shape.cosine + across;
            const float ty = down - (px - cx) * shape.negated_sine;
            *byte++ = static_cast<std::uint8_t>(std::isfinite(tx) & std::isfinite(ty) & (left <= tx) & (tx <= right) &
                                                (top <= ty) & (ty <= bottom));
        }
    }
    return mask;
}

bool points_are_translation(std::span<const PointF> cached, std::span<const PointF> moved,
                            float dx, float dy) {
    // Lists of different length never match; two empty ones do, whatever the shift.
    if (cached.size() != moved.size()) return false;
    for (std::size_t i = 0; i < cached.size(); ++i) {
        const PointF a = cached[i], b = moved[i];
        const float magnitude =
            std::max({std::abs(a.x), std::abs(a.y), std::abs(b.x), std::abs(b.y)});
        // Four float epsilons of the largest coordinate, but at least 0.001. The floor applies up
        // to a magnitude of about 2097; at 10000 the tolerance is about 0.0048.
        const float tolerance = std::max(4.0f * 1.1920929e-7f * magnitude, 0.001f);
        // Negated comparisons make a NaN difference count as a mismatch.
        if (!(std::abs(b.x - (a.x + dx)) <= tolerance) || !(std::abs(b.y - (a.y + dy)) <= tolerance))
            return false;
    }
    return true;
}

}  // namespace brivanta::geometry
