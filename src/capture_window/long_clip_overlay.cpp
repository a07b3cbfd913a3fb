/*
 * Turns the state of a long-clip view into a flat list of fills, lines and clipped hatches, plus
 * the texts of the ruler, without painting anything itself. Both results start from the placement,
 * which converts the viewport into window coordinates, and return empty when the view has no
 * projection. Geometry is expressed as along (the scroll axis) and cross, and becomes x and y only
 * when a rectangle or point is built. Positions in the clipped layout scale straight from the
 * placement, while positions in the original image must first be mapped through the projection.
 * Nothing is kept between calls.
 */
#include "capture_window/long_clip_overlay.hpp"

#include <algorithm>
#include <cmath>

#include "long_clip/clip_chrome_layout.hpp"
#include "long_clip/clip_labels.hpp"

namespace brivanta::capture_window {
namespace {

using long_clip::ClipEdge;
using long_clip::TrimEdgeGesture;

// A press that has not moved yet does not count, so highlights appear only once a drag is under
// way. Without an edge, a drag of whichever edge qualifies.
bool trim_moving(const long_clip::LongClipEditState& s, std::optional<ClipEdge> edge = std::nullopt) {
    if (!s.gesture) return false;
    const auto* t = std::get_if<TrimEdgeGesture>(&*s.gesture);
    return t && t->moved && (!edge || t->edge == *edge);
}

// Covers both ways of changing a band, selecting one and dragging one of its ends; a trim gesture
// falls through to false.
bool band_moving(const long_clip::LongClipEditState& s) {
    if (!s.gesture) return false;
    if (const auto* b = std::get_if<long_clip::BandSelectGesture>(&*s.gesture)) return b->moved;
    if (const auto* e = std::get_if<long_clip::BandEdgeGesture>(&*s.gesture)) return e->moved;
    return false;
}

// Every tick of the ruler over the canvas: its value in clipped pixels, where it is drawn, and
// whether it is a major one.
template <class Tick>
void for_each_ruler_tick(const ClipPlacement& p, float clipped_length, Tick&& tick) {
    // The steps are multiples of 5, so the integer division is exact and each fifth tick lands on
    // a major one.
    const std::uint32_t major = clip_ruler_step(p.scale), minor = major / 5;
    // Starts at the first minor tick inside the canvas, never below 0. With scale 0.5 the steps
    // are 200 and 40; a canvas starting at 60 over an image starting at -40 gives (60 + 40) / 0.5
    // = 200, already a multiple of 40, so the ticks begin there.
    const float first = static_cast<float>(minor) * std::ceil(std::max((p.canvas_start - p.along_start) / p.scale, 0.0f) / static_cast<float>(minor));
    const float last = std::min(clipped_length, (p.canvas_end - p.along_start) / p.scale);
    for (float k = first; k <= last; k += static_cast<float>(minor))
        tick(k, std::round(k * p.scale + p.along_start), std::fmod(k, static_cast<float>(major)) == 0);
}

float clipped_length(const long_clip::LongClipProjection& projection) {
    return static_cast<float>(projection.horizontal ? projection.projected_width : projection.projected_height);
}

}  // namespace

// Only a vertical clip gets labels; a horizontal one returns an empty list. The 0 label is left
// out, as are labels within 7 pixels of the canvas ends. The added 0.5 is the centre of the
// one-pixel tick that the overlay fills from at to at + 1.
std::vector<ClipRulerLabel> clip_ruler_labels(const long_clip::LongClipView& view) {
    std::vector<ClipRulerLabel> labels;
    const auto placed = clip_placement(view);
    const auto projection = long_clip::shown_projection(view);
    if (!placed || !projection || placed->horizontal) return labels;
    const float vs = std::max(placed->canvas_start - 40, placed->along_start), ve = std::min(placed->canvas_end + 40, placed->along_end);
    if (ve <= vs) return labels;
    for_each_ruler_tick(*placed, clipped_length(*projection), [&](float k, float at, bool major) {
        if (major && k != 0 && at + 0.5f >= placed->canvas_start + 7 && at + 0.5f <= placed->canvas_end - 7)
            labels.push_back({at + 0.5f, long_clip::format_compact_length(static_cast<std::uint64_t>(k))});
    });
    return labels;
}

// Zoom and offsets are divided by the window scale to match the layout's units: zoom 1 at window
// scale 2 gives 0.5, and an offset of 120 becomes 60, so 1000 clipped pixels run from 60 to 560.
// The along length is the projected one, but the cross length is the original, because cross trims
// stay visible and are only dimmed.
std::optional<ClipPlacement> clip_placement(const long_clip::LongClipView& view) {
    const auto projection = long_clip::shown_projection(view);
    if (!projection) return std::nullopt;
    const bool h = projection->horizontal;
    const float s = view.window.scale;
    const float x = view.viewport.zoom / s;
    const float along0 = (h ? view.viewport.offset_x : view.viewport.offset_y) / s;
    const float cross0 = (h ? view.viewport.offset_y : view.viewport.offset_x) / s;
    const float la = static_cast<float>(h ? projection->projected_width : projection->projected_height);
    const float lc = static_cast<float>(h ? projection->original_height : projection->original_width);
    const core::RectF canvas =
        long_clip::clip_chrome_layout(view.window.width, view.window.height, h, view.state.properties_open).canvas;
    const float a0 = h ? canvas.x : canvas.y;
    const float a1 = a0 + (h ? canvas.width : canvas.height);
    return ClipPlacement{h, x, along0, along0 + x * la, cross0, cross0 + x * lc, a0, a1};
}

// Accepts the ends of either pair in any order, so the size is never negative: vertical with along
// 50 to 10 and cross 0 to 30 gives x 0, y 10, width 30, height 40.
core::RectF clip_axis_rect(bool horizontal, float a0, float a1, float c0, float c1) {
    const float along = std::min(a0, a1), along_length = std::abs(a1 - a0);
    const float cross = std::min(c0, c1), cross_length = std::abs(c1 - c0);
    return horizontal ? core::RectF{along, cross, along_length, cross_length} : core::RectF{cross, along, cross_length, along_length};
}

// Picks the smallest step that keeps major ticks at least 60 pixels apart. At scale 0.25, 100 and
// 200 give 25 and 50, so 500 is chosen with 125. New steps must stay divisible by 5 for the minor
// ticks.
std::uint32_t clip_ruler_step(float scale) {
    for (const std::uint32_t step : {100u, 200u, 500u, 1000u, 2000u, 5000u})
        if (static_cast<float>(step) * scale >= 60) return step;
    // The last resort is returned even where it falls under the 60-pixel spacing.
    return 10000;
}

// The push order is the stacking order: dimming comes before the lines and grips that must stay
// visible over it.
std::vector<ClipOverlayItem> long_clip_overlay(const long_clip::LongClipView& view, const ClipChromePalette& c) {
    std::vector<ClipOverlayItem> items;
    const auto placed = clip_placement(view);
    const auto projection = long_clip::shown_projection(view);
    if (!placed || !projection) return items;
    // Dereferenced unchecked, so a view that yields a projection must also yield a shown clip.
    const long_clip::LongClip& clip = *long_clip::shown_clip(view);
    const long_clip::LongClipEditState& s = view.state;
    const ClipPlacement& p = *placed;
    const bool h = p.horizontal;
    const float x = p.scale, z = p.along_start, e = p.along_end, y = p.cross_start, f = p.cross_end;
    const float a0 = p.canvas_start, a1 = p.canvas_end;
    const float length = static_cast<float>(h ? clip.original_width : clip.original_height);
    const float cross_length = static_cast<float>(h ? clip.original_height : clip.original_width);
    const float cs = static_cast<float>(clip.cross_start), ce = static_cast<float>(clip.cross_end);
    const auto fill = [&](float b0, float b1, float c0, float c1, std::uint32_t rgba, float radius = 0) {
        items.push_back(ClipOverlayFill{clip_axis_rect(h, b0, b1, c0, c1), rgba, radius});
    };
    const auto point = [&](float along, float across) { return h ? core::PointF{along, across} : core::PointF{across, along}; };
    // Takes a coordinate of the original image, unlike the z + x * value sums below, which take
    // clipped pixels. Mixing them up shifts everything after a collapsed cut. A value with no
    // mapping falls back to 0.
    const auto window_along = [&](float v) {
        return long_clip::clip_original_to_window_axis(*projection, view.viewport, v).value_or(0) / view.window.scale;
    };
    const std::uint32_t red = c.red << 8 | 0xFF;

    // The rail strip and its ruler, counted in pixels of the clipped layout.
    const float vs = std::max(a0 - 40, z), ve = std::min(a1 + 40, e);
    if (ve > vs) {
        // The rail lies on the lower-coordinate side of the image, left of a vertical clip and
        // above a horizontal one, and is tinted while a band or trim is dragged.
        fill(vs, ve, y - 46, y - 6, band_moving(s) || trim_moving(s) ? rgb_with_alpha(c.red, 0.08f) : c.base << 8 | 0xFF);
        for_each_ruler_tick(p, clipped_length(*projection), [&](float, float at, bool major) {
            fill(at, at + 1, major ? y - 16 : y - 11, y - 8, rgb_with_alpha(c.text, major ? 0.28f : 0.12f));
        });
    }
    // Cuts shown in place: dimmed, marked on the rail, with the red lines that drag their edges.
    for (const long_clip::ProjectionSegment& segment : projection->segments) {
        if (!segment.expanded) continue;
        const float start = h ? static_cast<float>(segment.projected_rect.x) : static_cast<float>(segment.projected_rect.y);
        const float piece = h ? static_cast<float>(segment.projected_rect.width) : static_cast<float>(segment.projected_rect.height);
        const float a = z + x * start, b = a + x * piece;
        // The margin keeps edge lines, which reach one pixel past the cut, from vanishing while
        // still partly in view.
        if (b < a0 - 4 || a > a1 + 4) continue;
        fill(a, b, y, f, 0x080A0D99);
        // Hatched with lines of slope −1 every 12 px, clipped by the painter.
        const core::RectF dim = clip_axis_rect(h, a, b, y, f);
        ClipOverlayClippedLines hatch{dim, {}};
        const float right = dim.x + dim.width, bottom = dim.y + dim.height;
        // Each line holds the points where x + y = t, from the bottom edge to the top. Starting at
        // a multiple of 12 in window coordinates, not at the cut's corner, lets neighbouring
        // hatches line up. For a rectangle at 100, 50 sized 200 by 40, t runs from 144 to 384; the
        // line for 156 goes from (66, 90) to (106, 50), so its left part needs the clipping.
        for (float t = 12 * std::floor((dim.x + dim.y) / 12); t <= right + bottom; t += 12)
            hatch.lines.push_back({{{t - bottom, bottom}, {t - dim.y, dim.y}}, rgb_with_alpha(c.red, 0.5f), 1.5f});
        items.push_back(std::move(hatch));
        fill(a, b, y - 12, y - 8, rgb_with_alpha(c.red, 0.4f));
        const std::uint32_t source = h ? segment.source_rect.x : segment.source_rect.y;
        // An end that coincides with the image's own end gets no line. A cut of the first 300 of
        // 1000 pixels shows only its far line.
        if (source > 0) fill(a - 1, a + 1, y - 44, f, red);
        if (static_cast<float>(source) + piece < length) fill(b - 1, b + 1, y - 44, f, red);
    }
    // Cross trims dimmed; their edges drawn while trimmed or dragged.
    if (cs > 0) fill(vs, ve, y, y + x * cs, 0x060809A8);
    if (ce < cross_length) fill(vs, ve, y + x * ce, f, 0x060809A8);
    const bool cross_drag = trim_moving(s, ClipEdge::cross_start) || trim_moving(s, ClipEdge::cross_end);
    const std::uint32_t cross_line = cross_drag ? red : rgb_with_alpha(c.text, 0.75f);
    // The drag test keeps the line on screen when the edge is pulled back to 0, where the trim
    // alone would no longer show it.
    if (cs > 0 || trim_moving(s, ClipEdge::cross_start)) fill(vs, ve, y + x * cs - 0.5f, y + x * cs + 0.5f, cross_line);
    if (ce < cross_length || trim_moving(s, ClipEdge::cross_end)) fill(vs, ve, y + x * ce - 0.5f, y + x * ce + 0.5f, cross_line);
    // Seams: a zigzag across the image for a cut from the middle, a dashed line for a trimmed end.
    for (const long_clip::ProjectionSeam& seam : projection->seams) {
        const float at = z + x * static_cast<float>(seam.position);
        if (at < a0 - 10 || at > a1 + 10) continue;
        // A cut touching neither end of the original takes the zigzag: 300 to 500 of 1000 does, 0
        // to 200 gets dashes.
        if (seam.cut_start > 0 && static_cast<float>(seam.cut_end) < length) {
            ClipOverlayLine zigzag{{point(at, y)}, 0x0000008C, 4};
            bool left = true;
            for (float across = y + 5; across < f; across += 9, left = !left) zigzag.points.push_back(point(left ? at - 3 : at + 3, across));
            zigzag.points.push_back(point(at, f));
            // The same points go in twice, first as a wide dark underlay and then as the thin red
            // line, so the first push must copy.
            items.push_back(zigzag);
            zigzag.rgba = red;
            zigzag.width = 1.6f;
            items.push_back(std::move(zigzag));
            fill(at - 1, at + 1, y - 12, y, red);
            continue;
        }
        for (float across = y; across < f; across += 11)
            items.push_back(ClipOverlayLine{{point(at, across), point(at, std::min(across + 6, f))}, red, 2});
    }
    // The band, or the anchor of one still to be chosen.
    if (s.selected_band) {
        const float a = window_along(static_cast<float>(s.selected_band->first));
        const float b = window_along(static_cast<float>(s.selected_band->second));
        fill(a, b, y, f, rgb_with_alpha(c.red, 0.22f));
        fill(a, b, y - 44, y - 8, rgb_with_alpha(c.red, 0.55f));
        for (const float end : {a, b}) {
            fill(end - 1, end + 1, y - 44, f, red);
            fill(end - 8, end + 8, f + 3, f + 10, red, 3.5f);
        }
    } else if (s.band_anchor) {
        // Rounding and adding half a pixel centres the one-pixel line on a pixel instead of
        // spreading it over two.
        const float at = std::round(window_along(static_cast<float>(*s.band_anchor))) + 0.5f;
        for (float across = y - 44; across < f; across += 9)
            items.push_back(ClipOverlayLine{{point(at, across), point(at, std::min(across + 5, f))}, c.blue << 8 | 0xFF, 1});
    }
    // A thin frame, then the grips of the four edges.
    const std::uint32_t frame = rgb_with_alpha(c.text, 0.16f);
    // The frame lies just outside the image; these two strips run one pixel further at both ends
    // to fill the corners.
    fill(z - 1, z, y - 1, f + 1, frame);
    fill(e, e + 1, y - 1, f + 1, frame);
    fill(z, e, y - 1, y, frame);
    fill(z, e, f, f + 1, frame);
    const auto [kept_start, kept_end] = long_clip::long_clip_trimmed_along_range(clip);
    const float qs = window_along(static_cast<float>(kept_start)), qe = window_along(static_cast<float>(kept_end));
    const float middle = (y + x * cs + y + x * ce) / 2;
    const auto grip = [&](ClipEdge edge) { return trim_moving(s, edge) ? red : rgb_with_alpha(c.text, 0.5f); };
    // The grips sit 7 to 13 pixels outside the kept range, centred between the cross edges, and
    // are skipped once that end is well outside the canvas.
    if (qs > a0 - 20) fill(qs - 13, qs - 7, middle - 26, middle + 26, grip(ClipEdge::lead), 3);
    if (qe < a1 + 20) fill(qe + 7, qe + 13, middle - 26, middle + 26, grip(ClipEdge::trail), 3);
    // Keeps the cross grips, 26 pixels to each side of their centre, 8 pixels inside the visible
    // image. With a canvas from 60 to 760 and an image from 100 to 300, the limits are 134 and
    // 266, so the canvas centre 410 becomes 266. The outer max matters for short images, since
    // std::clamp requires the lower limit not to exceed the upper.
    const float g0 = std::max(a0, z) + 34, g1 = std::max(g0, std::min(a1, e) - 34);
    const float m = std::clamp((a0 + a1) / 2, g0, g1);
    fill(m - 26, m + 26, y + x * cs - 3, y + x * cs + 3, grip(ClipEdge::cross_start), 3);
    fill(m - 26, m + 26, y + x * ce - 3, y + x * ce + 3, grip(ClipEdge::cross_end), 3);
    return items;
}

}  // namespace brivanta::capture_window
