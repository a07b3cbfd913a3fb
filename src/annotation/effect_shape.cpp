/*
 * Tests points against a rectangle that may be rotated and have rounded corners, one at a time or
 * as a mask over a pixel rectangle. Rather than turning the shape, it turns the point back into
 * the shape's unrotated frame and compares it with the plain bounds. Sharp corners use a float box
 * test, rounded ones a signed distance in double. The mask repeats the sharp test in a faster
 * form, so both must change together.
 */
#include "annotation/effect_shape.hpp"

#include <algorithm>
#include <cmath>

namespace brivanta::annotation {

namespace {

// The test itself, in this file so that the pixel mask's loop inlines it.
bool shape_contains(const EffectShape& shape, float px, float py, float tolerance) {
    // An infinite tolerance would otherwise accept every point in the box test below.
    if (!std::isfinite(px) || !std::isfinite(py) || !std::isfinite(tolerance)) return false;
    const core::RectF& b = shape.bounds;
    // This path reads only the cosine and negated sine, the rounded one may read `quarter`
    // instead, so a shape must hold the same rotation in both forms.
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
    const double qpx = px, qpy = py;
    double x = 0.0, y = 0.0;
    if (shape.quarter_turn) {
        // Exact quarter turns about the centre keep rounding out of the containment test.
        switch (shape.quarter & 3u) {
            case 0: x = qpx; y = qpy; break;
            // Same as the general formula with cosine 0 and negated sine 1. With the centre at
            // (10, 10), the point (10, 13) becomes (13, 10), which lies inside a box 8 wide and 4
            // high.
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
    // Offsets from the inner box left after taking the radius off each side. For a 10 by 10 box at
    // the origin with radius 2, the point (9.5, 9.5) gives 1.5 and 1.5, a corner distance of about
    // 2.12 and a result of 0.12: outside at tolerance 0, inside at 0.5.
    const double qx = std::abs(x - cx) - (static_cast<double>(b.width) / 2.0 - r);
    const double qy = std::abs(y - cy) - (static_cast<double>(b.height) / 2.0 - r);
    const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
    const double distance = std::sqrt(ox * ox + oy * oy) +
                            std::min(std::max(qx, qy), 0.0) - r;
    return distance <= static_cast<double>(tolerance);
}

}  // namespace

bool effect_shape_contains(const EffectShape& shape, float px, float py, float tolerance) {
    return shape_contains(shape, px, py, tolerance);
}

std::vector<std::uint8_t> effect_shape_pixel_mask(const EffectShape& shape, const image::PixelRect& rect) {
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(rect.area()));
    auto byte = mask.begin();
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
    const core::RectF& b = shape.bounds;
    // Both edges count as inside: an unrotated box from 0.5 to 2.5 takes the pixel centres 0.5,
    // 1.5 and 2.5, so three columns.
    const float left = b.x - 0.0f, right = b.x + b.width + 0.0f, top = b.y - 0.0f, bottom = b.y + b.height + 0.0f;
    const float cx = shape.centre_x, cy = shape.centre_y;
    for (std::uint32_t y = rect.y; y < rect.y + rect.height; ++y) {
        const float py = static_cast<float>(y) + 0.5f;
        // The parts that depend on y alone stay fixed along a row; only the x parts are worked out
        // per pixel.
        const float across = (py - cy) * shape.negated_sine, down = cy + (py - cy) * shape.cosine;
        for (std::uint32_t x = rect.x; x < rect.x + rect.width; ++x) {
            const float px = static_cast<float>(x) + 0.5f;
            const float tx = cx + (px - cx) * shape.cosine + across;
            const float ty = down - (px - cx) * shape.negated_sine;
            *byte++ = static_cast<std::uint8_t>(static_cast<unsigned>(std::isfinite(tx)) & std::isfinite(ty) & (left <= tx) & (tx <= right) &
                                                (top <= ty) & (ty <= bottom));
        }
    }
    return mask;
}

}  // namespace brivanta::annotation
