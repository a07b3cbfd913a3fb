/*
 * Maps an image rectangle to window device pixels and paints a band, optional dimmed corners and
 * optional square handles round it. selection_frame_canvas computes the geometry once and gives it
 * to the paint callback, the paint key and the two functions that state where paint lands.
 * Arithmetic stays in device pixels; division by the scale factor into logical pixels comes last.
 * A change to what paint_frame draws must therefore be carried into the key, the extent and the
 * parts.
 */
#include "canvas/selection_frame.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/fnv_hash.hpp"
#include "ui/painter.hpp"

namespace brivanta::canvas {

namespace {

constexpr double kBandWidth = 3;     // device pixels
constexpr double kHandleSide = 12;   // device pixels
constexpr double kHandleInner = 8;   // device pixels
constexpr double kBezierQuarter = 0.5522848;

// Casting NaN or an out-of-range double to an integer is undefined, and clamp lets NaN through, so
// NaN is caught first. The limit lies just below 2^63, about 9.223e18.
std::int64_t saturate(double value) {
    if (std::isnan(value)) return 0;
    constexpr double kLimit = 9.2e18;
    return static_cast<std::int64_t>(std::clamp(value, -kLimit, kLimit));
}

// Adds a rounded rectangle outline (device pixels in, logical pixels out) as a closed run.
void append_rounded_rect(ui::Path& path, double left, double top, double right, double bottom, double radius,
                         double s) {
    // Cut to half the shorter side so that opposite arcs cannot cross: a 40 by 20 box asked for
    // radius 30 gets 10. The max keeps clamp's upper bound from falling below zero.
    const double r = std::clamp(radius, 0.0, std::max(0.0, std::min(right - left, bottom - top) / 2));
    // Distance of the control points from the box corner: r = 10 gives about 4.48, a close fit to
    // a quarter circle.
    const double k = r * (1 - kBezierQuarter);
    auto p = [s](double x, double y) { return ui::Point{static_cast<float>(x / s), static_cast<float>(y / s)}; };
    path.move_to(p(left + r, top));
    path.line_to(p(right - r, top));
    if (r > 0) path.cubic_to(p(right - k, top), p(right, top + k), p(right, top + r));
    path.line_to(p(right, bottom - r));
    if (r > 0) path.cubic_to(p(right, bottom - k), p(right - k, bottom), p(right - r, bottom));
    path.line_to(p(left + r, bottom));
    if (r > 0) path.cubic_to(p(left + k, bottom), p(left, bottom - k), p(left, bottom - r));
    path.line_to(p(left, top + r));
    if (r > 0) path.cubic_to(p(left, top + k), p(left + k, top), p(left + r, top));
    path.close();
}

ui::Path rounded_rect_path(double left, double top, double right, double bottom, double radius, double s) {
    ui::Path path;
    append_rounded_rect(path, left, top, right, bottom, radius, s);
    return path;
}

void paint_frame(ui::Painter& painter, const SelectionFrameGeometry& g, float scale_factor,
                 const ImageTransform& transform, const SelectionFrameOptions& options) {
    // A zero, negative or non-finite scale factor counts as 1. frame_extent and frame_parts repeat
    // this rule so that their boxes agree with the paint.
    const double s = scale_factor > 0 && std::isfinite(scale_factor) ? scale_factor : 1.0;
    const double l = static_cast<double>(g.snapped_left), t = static_cast<double>(g.snapped_top);
    const double r = static_cast<double>(g.snapped_right), b = static_cast<double>(g.snapped_bottom);
    // The option is in image pixels, so radius 8 at transform scale 1.5 becomes 12 device pixels.
    // A result of zero or less selects square corners below.
    const double radius = std::min(static_cast<double>(options.corner_radius) * transform.scale,
                                   std::min(r - l, b - t) / 2);
    if (options.dim_corners && radius > 0) {
        // The box and the rounded outline together, even-odd: only the four corners stay filled.
        ui::Path corners = rounded_rect_path(l, t, r, b, 0, s);
        append_rounded_rect(corners, l, t, r, b, radius, s);
        painter.fill_path(corners, kDimColour, ui::FillRule::even_odd);
    }
    if (options.draw_frame) {
        if (radius > 0) {
            // A 3-pixel stroke centred 1.5 pixels outside the box covers just the 3 pixels beyond
            // the edge. The radius grows by the same 1.5 so that the arcs keep their centres.
            const double grow = kBandWidth / 2;
            painter.stroke_path(rounded_rect_path(l - grow, t - grow, r + grow, b + grow, radius + grow, s),
                                kFrameColour, static_cast<float>(kBandWidth / s));
        } else {
            // With square corners the band is a filled ring: even-odd leaves the inner box,
            // enclosed twice, empty.
            ui::Path band = rounded_rect_path(l - kBandWidth, t - kBandWidth, r + kBandWidth, b + kBandWidth, 0, s);
            append_rounded_rect(band, l, t, r, b, 0, s);
            painter.fill_path(band, kFrameColour, ui::FillRule::even_odd);
        }
    }
    if (options.handles) {
        // Flooring keeps the middle handles on whole device pixels: edges 10 and 21 give 15, not
        // 15.5. g.handles is not used here because it holds unsnapped positions.
        const double mid_x = std::floor((l + r) / 2), mid_y = std::floor((t + b) / 2);
        const std::array<std::pair<double, double>, 8> points{{{l, t}, {mid_x, t}, {r, t}, {r, mid_y}, {r, b},
                                                               {mid_x, b}, {l, b}, {l, mid_y}}};
        for (const auto& [x, y] : points) {
            const auto square = [&](double side) {
                return ui::Bounds{{static_cast<float>((x - side / 2) / s), static_cast<float>((y - side / 2) / s)},
                                  {static_cast<float>(side / s), static_cast<float>(side / s)}};
            };
            // White over blue leaves a 2-pixel border: a handle centred on x = 100 spans 94 to
            // 106, its white part 96 to 104.
            painter.paint_quad(square(kHandleSide), kFrameColour);
            painter.paint_quad(square(kHandleInner), ui::rgb(0xFFFFFF));
        }
    }
}

// Everything the frame's pixels depend on: the snapped edges, the scale and the options.
std::uint64_t frame_paint_key(const SelectionFrameGeometry& g, float scale_factor, const ImageTransform& transform,
                              const SelectionFrameOptions& options) {
    // Each hash seeds the next, so the order of the values counts too. An option that newly
    // affects the pixels must be added, or differing frames would share a key.
    std::uint64_t key = core::kFnvBasis64;
    for (const std::int64_t edge : {g.snapped_left, g.snapped_top, g.snapped_right, g.snapped_bottom})
        key = core::fnv1a_64_of(edge, key);
    for (const float value : {scale_factor, transform.scale, options.corner_radius})
        key = core::fnv1a_64_of(value, key);
    for (const bool flag : {options.draw_frame, options.handles, options.dim_corners, options.radius_drag})
        key = core::fnv1a_64_of(flag, key);
    return key;
}

// The snapped box with the band and half a handle round it (logical pixels): everything the
// frame paints.
ui::Bounds frame_extent(const SelectionFrameGeometry& g, float scale_factor) {
    const double s = scale_factor > 0 && std::isfinite(scale_factor) ? scale_factor : 1.0;
    // Handles are centred on the edge and reach 6 pixels out, beyond the band's 3; two spare
    // pixels make 8.
    const double reach = std::max(kBandWidth, kHandleSide / 2) + 2;
    const auto at = [s](double v) { return static_cast<float>(v / s); };
    const double l = static_cast<double>(g.snapped_left) - reach, t = static_cast<double>(g.snapped_top) - reach;
    const double r = static_cast<double>(g.snapped_right) + reach, b = static_cast<double>(g.snapped_bottom) + reach;
    return {{at(l), at(t)}, {at(r - l), at(b - t)}};
}

// Where inside the extent the frame paints: a strip along each edge, from the band and half a
// handle outside it to half a handle, or the corner radius and the dimmed corners, inside it.
std::vector<ui::Bounds> frame_parts(const SelectionFrameGeometry& g, float scale_factor, const ImageTransform& transform,
                                    const SelectionFrameOptions& options) {
    const double s = scale_factor > 0 && std::isfinite(scale_factor) ? scale_factor : 1.0;
    const double outside = std::max(kBandWidth, kHandleSide / 2) + 2;
    const double radius = std::max(0.0, static_cast<double>(options.corner_radius) * transform.scale);
    // At least 8 pixels, enough for the inner half of a handle, and deeper for round corners: a
    // device radius of 20 gives 22.
    const double inside = std::max(outside, radius + 2);
    const double l = static_cast<double>(g.snapped_left), t = static_cast<double>(g.snapped_top);
    const double r = static_cast<double>(g.snapped_right), b = static_cast<double>(g.snapped_bottom);
    const auto box = [s](double left, double top, double right, double bottom) {
        return ui::Bounds{{static_cast<float>(left / s), static_cast<float>(top / s)},
                          {static_cast<float>(std::max(0.0, right - left) / s), static_cast<float>(std::max(0.0, bottom - top) / s)}};
    };
    // Top, bottom, left and right strips, overlapping at the corners. In a box shorter than the
    // inner depth, the top strip stops at the bottom edge instead of running past it.
    return {box(l - outside, t - outside, r + outside, std::min(b, t + inside)),
            box(l - outside, std::max(t, b - inside), r + outside, b + outside),
            box(l - outside, t - outside, std::min(r, l + inside), b + outside),
            box(std::max(l, r - inside), t - outside, r + outside, b + outside)};
}

}  // namespace

SelectionFrameGeometry selection_frame_geometry(const image::PixelRect& rect, const ImageTransform& transform) {
    const double scale = transform.scale;
    const double ox = transform.origin_x, oy = transform.origin_y;
    SelectionFrameGeometry g;
    g.left = scale * rect.x + ox;
    g.top = scale * rect.y + oy;
    // Summed in double, since x + width could wrap in 32-bit unsigned arithmetic.
    g.right = scale * (static_cast<double>(rect.x) + rect.width) + ox;
    g.bottom = scale * (static_cast<double>(rect.y) + rect.height) + oy;
    const double mid_x = (g.left + g.right) / 2, mid_y = (g.top + g.bottom) / 2;
    auto pt = [](double x, double y) { return ui::Point{static_cast<float>(x), static_cast<float>(y)}; };
    g.handles = {pt(g.left, g.top),  pt(mid_x, g.top),     pt(g.right, g.top),  pt(g.right, mid_y),
                 pt(g.right, g.bottom), pt(mid_x, g.bottom), pt(g.left, g.bottom), pt(g.left, mid_y)};
    // Rounding outwards keeps the whole rectangle inside the snapped box: x = 5, width 7, scale
    // 1.5 and origin 10 give 17.5 to 28, snapped to 17 and 28.
    g.snapped_left = saturate(std::floor(g.left));
    g.snapped_top = saturate(std::floor(g.top));
    g.snapped_right = saturate(std::ceil(g.right));
    g.snapped_bottom = saturate(std::ceil(g.bottom));
    return g;
}

ui::Element selection_frame_canvas(const image::PixelRect& rect, float scale_factor, const ImageTransform& transform,
                                   const SelectionFrameOptions& options) {
    const auto geometry = selection_frame_geometry(rect, transform);
    // Captured by value, because the callback can run after the referenced arguments are gone.
    return ui::canvas([geometry, scale_factor, transform, options](const ui::Bounds&, ui::Painter& painter) {
               paint_frame(painter, geometry, scale_factor, transform, options);
           })
        .painted_within(frame_paint_key(geometry, scale_factor, transform, options), frame_extent(geometry, scale_factor))
        .painted_parts(frame_parts(geometry, scale_factor, transform, options))
        .over_parent();
}

}  // namespace brivanta::canvas
