/*
 * Turns the frame of the capture area into fills and strokes on a painter. Rounded corners take
 * the area in image pixels through zoom and offset, while the square outline takes its own edges
 * in physical pixels and divides them by the scale, so the two branches read different fields of
 * the struct. Handles come last and lie over the outline.
 */
#include "toolbar/selection_frame.hpp"

#include <algorithm>

#include "toolbar/canvas_painters.hpp"

namespace brivanta::toolbar {
namespace {

struct CanvasRect {
    float left, top, right, bottom;
};

// Image pixels times the zoom, plus the offset: an area_x of 100 at zoom 2 and offset 10 lands at
// 210.
CanvasRect area_on_canvas(const SelectionFrame& f) {
    const float left = static_cast<float>(f.area_x) * f.view_zoom + f.view_offset_x;
    const float top = static_cast<float>(f.area_y) * f.view_zoom + f.view_offset_y;
    return {left, top, left + static_cast<float>(f.area_width) * f.view_zoom,
            top + static_cast<float>(f.area_height) * f.view_zoom};
}

// Growing moves each edge outward and adds the same amount to the radius, so the corners keep
// their centres: radius 8 grown by 1.5 gives 9.5. The control points lie k from the square corner.
ui::Path rounded_outline(const CanvasRect& r, float radius, float grow) {
    const float left = r.left - grow, top = r.top - grow, right = r.right + grow, bottom = r.bottom + grow;
    const float rr = radius + grow;
    const float k = rr * kCornerArcFactor;
    ui::Path path;
    path.move_to({left + rr, top})
        .line_to({right - rr, top})
        .cubic_to({right - k, top}, {right, top + k}, {right, top + rr})
        .line_to({right, bottom - rr})
        .cubic_to({right, bottom - k}, {right - k, bottom}, {right - rr, bottom})
        .line_to({left + rr, bottom})
        .cubic_to({left + k, bottom}, {left, bottom - k}, {left, bottom - rr})
        .line_to({left, top + rr})
        .cubic_to({left, top + k}, {left + k, top}, {left + rr, top})
        .close();
    return path;
}

}  // namespace

float selection_frame_radius(const SelectionFrame& f) {
    const auto r = area_on_canvas(f);
    // A radius of 40 at zoom 2 wants 80, but on a 100 by 60 canvas area it is cut to 30.
    return std::max(0.0f, std::min(f.corner_radius * f.view_zoom, std::min(r.right - r.left, r.bottom - r.top) / 2));
}

void paint_selection_frame(const SelectionFrame& f, ui::Painter& painter) {
    const float s = f.scale > 0 ? f.scale : 1;
    const auto colour = ui::rgb(kSelectionFrameColour);
    if (f.corner_radius > 0) {
        const auto r = area_on_canvas(f);
        const float radius = selection_frame_radius(f);
        const float k = radius * kCornerArcFactor;
        if (f.dim_corners) {
            const ui::Bounds rect{{r.left, r.top}, {r.right - r.left, r.bottom - r.top}};
            for (const auto& path : corner_wedge_paths(rect, radius)) painter.fill_path(path, ui::rgba(0x00000077));
        }
        if (f.outline) painter.stroke_path(rounded_outline(r, radius, 1.5f), colour, 3 / s);
        if (f.corner_arcs) {
            const std::vector<CubicSegment> arcs{
                {{{r.left, r.top + radius}, {r.left, r.top + k}, {r.left + k, r.top}, {r.left + radius, r.top}}},
                {{{r.right - radius, r.top}, {r.right - k, r.top}, {r.right, r.top + k}, {r.right, r.top + radius}}},
                {{{r.right, r.bottom - radius}, {r.right, r.bottom - k}, {r.right - k, r.bottom}, {r.right - radius, r.bottom}}},
                {{{r.left + radius, r.bottom}, {r.left + k, r.bottom}, {r.left, r.bottom - k}, {r.left, r.bottom - radius}}},
            };
            paint_haloed_curves(painter, arcs, kSelectionFrameColour);
        }
    } else if (f.outline) {
        const auto px = [s](std::int64_t v) { return static_cast<float>(v) / s; };
        // At scale 2 the strips are 1.5 thick. The top and bottom strips reach t past both sides
        // to fill the corners, and the side strips run only between them, so no part is painted
        // twice.
        const float t = 3 / s;
        const float l = px(f.left), tp = px(f.top), rt = px(f.right), b = px(f.bottom);
        painter.paint_quad({{l - t, tp - t}, {rt - l + 2 * t, t}}, colour);
        painter.paint_quad({{l - t, tp}, {t, b - tp}}, colour);
        painter.paint_quad({{rt, tp}, {t, b - tp}}, colour);
        painter.paint_quad({{l - t, b}, {rt - l + 2 * t, t}}, colour);
    }
    if (!f.resize_handles) return;
    for (const auto& [x, y] : f.handle_centres) {
        const float cx = static_cast<float>(x / s), cy = static_cast<float>(y / s);
        // The white disc must follow the coloured one: radii 6 and 4 leave a ring 2 physical
        // pixels wide.
        const float outer = 6 / s, inner = 4 / s;
        painter.paint_quad({{cx - outer, cy - outer}, {2 * outer, 2 * outer}}, colour, ui::Corners::all(outer));
        painter.paint_quad({{cx - inner, cy - inner}, {2 * inner, 2 * inner}}, ui::rgb(0xFFFFFF), ui::Corners::all(inner));
    }
}

}  // namespace brivanta::toolbar
