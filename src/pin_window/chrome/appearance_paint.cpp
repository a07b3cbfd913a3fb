/*
 * Computes how a pin's rounded content, shadow and border look at device scale, in two ways. The
 * per-pixel functions take a device pixel centre back into content coordinates, by origin and
 * scale, and measure its distance or coverage there. The border painter instead works on the
 * ring's outer and inner rectangles and turns them into polygons with one fill colour. Nothing is
 * kept between calls: the results follow from the geometry and style passed in.
 */
#include "pin_window/chrome/appearance_paint.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "selection_finish/rendering.hpp"
#include "selection_finish/rounded_shape.hpp"

namespace brivanta::pin_window {
namespace {

selection_finish::RoundedContentShape shape_of(const AppearanceGeometry& g) {
    return {g.radius, g.content_width, g.content_height};
}

// Device to content coordinates: with origin 10 and scale 2, device x 110 becomes 50.
core::PointF content_point(const AppearanceGeometry& g, double px, double py) {
    return {static_cast<float>((px - g.origin_x) / g.scale_x), static_cast<float>((py - g.origin_y) / g.scale_y)};
}

// The given alpha, on a 0 to 255 scale, replaces the colour's own. An alpha that rounds to 0
// clears the colour bits too, so "nothing drawn" is exactly 0.
std::uint32_t with_alpha(std::uint32_t colour, double alpha) {
    const auto a = static_cast<std::uint32_t>(std::clamp(std::round(alpha), 0.0, 255.0));
    return a == 0 ? 0 : (a << 24) | (colour & 0x00FF'FFFFu);
}

}  // namespace

double rounded_rect_coverage(const AppearanceGeometry& g, double px, double py) {
    const double x = (px - g.origin_x) / g.scale_x;
    const double y = (py - g.origin_y) / g.scale_y;
    // A scale of 0 gives an infinity or NaN here, which counts as uncovered.
    if (!std::isfinite(x) || !std::isfinite(y)) return 0;
    const double d = selection_finish::rounded_rect_signed_distance(shape_of(g), x, y);
    // Half a device pixel's diagonal in content units, about 0.707 at scale 1 and 0.354 at scale
    // 2. A centre farther than this from the outline has its whole pixel on one side, so sampling
    // is needed only in between.
    const double t = std::hypot(0.5 / g.scale_x, 0.5 / g.scale_y);
    if (d <= -t) return 1;
    if (d >= t) return 0;
    int inside = 0;
    for (int k = 0; k < 8; ++k) {
        for (int m = 0; m < 8; ++m) {
            // Samples sit at the centres of an 8 by 8 grid, from -0.4375 to +0.4375 around the
            // pixel centre; 32 of them inside give 0.5.
            const double sx = (px - 0.5 + (k + 0.5) / 8 - g.origin_x) / g.scale_x;
            const double sy = (py - 0.5 + (m + 0.5) / 8 - g.origin_y) / g.scale_y;
            if (selection_finish::rounded_shape_contains(shape_of(g), sx, sy)) ++inside;
        }
    }
    return inside / 64.0;
}

std::uint32_t appearance_effect_colour(const AppearanceGeometry& g, double px, double py, AppearanceEffect effect) {
    const core::PointF p = content_point(g, px, py);
    const SelectionFinishStyle& s = g.style;
    if (effect == AppearanceEffect::shadow) {
        if (s.shadow == 0) return 0;
        const double d = selection_finish::rounded_rect_signed_distance(shape_of(g), p.x, p.y);
        const double intensity = selection_finish::selection_finish_shadow_falloff(s, d) * s.shadow_opacity;
        // Written as a negation so that NaN also ends here.
        if (!(intensity > 0)) return 0;
        return with_alpha(s.shadow_color, (s.shadow_color >> 24) * intensity);
    }
    if (s.border == 0 || !(s.border_thickness > 0)) return 0;
    // The last two arguments are the size of one device pixel in content units, 0.5 at scale 2.
    const double coverage = selection_finish::rounded_band_coverage(
        shape_of(g), p.x, p.y, s.border_inside != 0, s.border_thickness, 1.0 / g.scale_x, 1.0 / g.scale_y);
    return with_alpha(s.border_color, (s.border_color >> 24) * coverage);
}

std::vector<core::PointF> rounded_rect_polygon(double x, double y, double width, double height, double radius_x,
                                               double radius_y) {
    // A NaN radius means half the side, and larger radii are cut to that so corners cannot
    // overlap. Width and height must not be negative, as std::clamp needs ordered bounds.
    const double rx = std::isnan(radius_x) ? width / 2 : std::clamp(radius_x, 0.0, width / 2);
    const double ry = std::isnan(radius_y) ? height / 2 : std::clamp(radius_y, 0.0, height / 2);
    const auto point = [](double px, double py) { return core::PointF{static_cast<float>(px), static_cast<float>(py)}; };
    if (rx == 0 || ry == 0) {
        return {point(x, y), point(x + width, y), point(x + width, y + height), point(x, y + height)};
    }
    // A chord over angle t strays from an arc of radius r by r(1 - cos(t/2)); this solves for
    // 0.01. Radius 10 gives a step of about 0.0894, so n is 18 and the polygon has 76 points. The
    // inner clamp keeps acos defined for radii under 0.005, and the 0.001 floor bounds n.
    const double step = std::max(2 * std::acos(std::clamp(1 - 0.01 / std::max(rx, ry), -1.0, 1.0)), 0.001);
    const int n = std::max(static_cast<int>(std::ceil((std::numbers::pi / 2) / step)), 2);
    struct Corner {
        double cx, cy, start_degrees;
    };
    // With y pointing down, -90 degrees is the top and growing angles run clockwise, so each arc
    // ends where the straight edge to the next begins.
    const Corner corners[] = {{x + width - rx, y + ry, -90},
                              {x + width - rx, y + height - ry, 0},
                              {x + rx, y + height - ry, 90},
                              {x + rx, y + ry, 180}};
    std::vector<core::PointF> points;
    points.reserve(static_cast<std::size_t>(4 * (n + 1)));
    for (const Corner& c : corners) {
        for (int k = 0; k <= n; ++k) {
            const double a = (c.start_degrees + k * 90.0 / n) * std::numbers::pi / 180.0;
            points.push_back(point(c.cx + rx * std::cos(a), c.cy + ry * std::sin(a)));
        }
    }
    return points;
}

std::optional<BorderRingPaint> appearance_border_paint(const AppearanceGeometry& g) {
    const SelectionFinishStyle& s = g.style;
    if (s.border == 0 || (s.border_color >> 24) == 0) return std::nullopt;
    BorderRing ring = appearance_border_ring(g);
    const double d = ring.inner.x - ring.outer.x;
    if (!(d > 0)) return std::nullopt;
    if (d < 1) {
        // Thinner than a device pixel: drawn one pixel wide, fainter by the same share.
        const double w = (1 - d) / 2;
        // For d = 0.5, w is 0.25: each edge moves out or in by that much and the ring becomes 1
        // wide. A zero outer radius stays zero, keeping square corners square.
        ring.outer = {ring.outer.x - w, ring.outer.y - w, ring.outer.width + 2 * w, ring.outer.height + 2 * w,
                      ring.outer.radius_x > 0 ? ring.outer.radius_x + w : ring.outer.radius_x,
                      ring.outer.radius_y > 0 ? ring.outer.radius_y + w : ring.outer.radius_y};
        ring.inner = {ring.inner.x + w, ring.inner.y + w, ring.inner.width - 2 * w, ring.inner.height - 2 * w,
                      std::max(ring.inner.radius_x - w, 0.0), std::max(ring.inner.radius_y - w, 0.0)};
    }
    BorderRingPaint paint;
    paint.polygons.push_back(rounded_rect_polygon(ring.outer.x, ring.outer.y, ring.outer.width, ring.outer.height,
                                                  ring.outer.radius_x, ring.outer.radius_y));
    // When the border leaves no room inside, the outer polygon alone is filled solid.
    if (ring.inner.width > 0 && ring.inner.height > 0) {
        std::vector<core::PointF> hole = rounded_rect_polygon(ring.inner.x, ring.inner.y, ring.inner.width,
                                                              ring.inner.height, ring.inner.radius_x, ring.inner.radius_y);
        std::reverse(hole.begin(), hole.end());
        paint.polygons.push_back(std::move(hole));
    }
    // Here d is still the width before widening: border alpha 200 at d = 0.5 ends as 100.
    const double alpha = (s.border_color >> 24) * std::min(d, 1.0) / 255.0;
    paint.rgba = ((s.border_color & 0x00FF'FFFFu) << 8) |
                 static_cast<std::uint32_t>(std::clamp(std::round(alpha * 255), 0.0, 255.0));
    return paint;
}

}  // namespace brivanta::pin_window
