/*
 * Turns one frame's editing state into a tree of overlay elements. With fewer than two objects
 * selected it adds the hovered outlines, the focused object and the radius handles, otherwise the
 * box of the whole selection; the rotation handle, text outline and caret follow in both cases.
 * Geometry arrives in document pixels and is divided by the ratio; lines stroked on a canvas also
 * add the piece's origin, positioned boxes do not. Nothing is kept here between frames: stroked
 * lines carry a key computed from their content, by which the window recognises unchanged ones.
 */
#include "canvas/editing_overlays.hpp"

#include <algorithm>
#include <cmath>

#include "annotation/outline.hpp"
#include "canvas/canvas_elements.hpp"
#include "canvas/text_result/text_edit_overlay.hpp"
#include "core/fnv_hash.hpp"
#include "ui/painter.hpp"

namespace brivanta::canvas {

namespace {

using annotation::AnnotationObject;
using annotation::Point;
using annotation::Tool;

constexpr ui::Rgba kNodeHighlight = ui::rgb(0xFFC56B);
constexpr ui::Rgba kMarqueeFill = ui::rgba(0x6C9FFC22);
// The distance of a control point from its end point, as a fraction of the radius, with which one
// cubic closely follows a quarter circle: 4/3 * (sqrt(2) - 1).
constexpr float kBezierQuarter = 0.5522848F;
// Handle sides are logical pixels, subtracted after a position is divided by the ratio, so a
// handle keeps its size at any ratio.
constexpr float kHandleSide = 12;
constexpr float kRotationSide = 10;
// An extent past every window: a canvas with it may paint anywhere it is seen.
constexpr ui::Bounds kSeenAnywhere{{-1e9f, -1e9f}, {2e9f, 2e9f}};

core::RectF rect_of(const annotation::Rect& r) { return {r.x, r.y, r.width, r.height}; }

// With ratio 2 and a piece at (10, 5), the document point (100, 40) lands on (60, 25).
ui::Point on_screen(Point p, float ratio, const ui::Bounds& piece) {
    return {p.x / ratio + piece.left(), p.y / ratio + piece.top()};
}

// What the lines' pixels depend on besides the canvas's place: the points, the closing, the
// ratio and the colour.
std::uint64_t stroke_key(const std::vector<std::vector<Point>>& runs, bool closed, float ratio, ui::Rgba colour) {
    std::uint64_t key = core::fnv1a_64_of(closed);
    for (const auto& run : runs) {
        // The length goes in before the points, so the same points split into other runs feed the
        // hash differently: two runs of two draw other lines than one run of four.
        key = core::fnv1a_64_of(run.size(), key);
        for (const Point& p : run) key = core::fnv1a_64_of(p.y, core::fnv1a_64_of(p.x, key));
    }
    key = core::fnv1a_64_of(ratio, key);
    for (const std::uint8_t channel : {colour.r, colour.g, colour.b, colour.a}) key = core::fnv1a_64_of(channel, key);
    return key;
}

// A full-size canvas stroking 1 px lines through document points. Its key tells the window that
// a frame with the same lines in the same place paints them again where they were, so unchanged
// outlines (another object moved, the area moved) repaint nothing of the window; lines that
// change repaint all the canvas is seen through, since they may pass the piece's edges.
ui::Element stroke_canvas(std::vector<std::vector<Point>> runs, bool closed, float ratio, ui::Rgba colour) {
    // The key must be taken before the runs are moved into the paint function below.
    const std::uint64_t key = stroke_key(runs, closed, ratio, colour);
    return full_size_layer().child(
        ui::canvas([runs = std::move(runs), closed, ratio, colour](const ui::Bounds& piece, ui::Painter& painter) {
            ui::Path path;
            for (const auto& run : runs) {
                // front() needs at least one point, so an empty run is passed over.
                if (run.empty()) continue;
                path.move_to(on_screen(run.front(), ratio, piece));
                for (std::size_t i = 1; i < run.size(); ++i) path.line_to(on_screen(run[i], ratio, piece));
                if (closed) path.close();
            }
            painter.stroke_path(path, colour, 1);
        }).painted_within(key, kSeenAnywhere).w(ui::Length::full()).h(ui::Length::full()).pointer_through());
}

ui::Element round_dot(Point at, float ratio, ui::Rgba colour) {
    return node_dot_box(at.x / ratio, at.y / ratio, colour).rounded(ui::Corners::all(9999));
}

// Tells which objects get the segmented outline; an effect with its own regions or without a
// positive radius is outlined as a plain box or quadrilateral.
bool rounded_effect(const AnnotationObject& object) {
    return (object.tool == Tool::Mosaic || object.tool == Tool::Blur) && !object.effect_regions &&
           object.style.effect_radius > 0;
}

// Adds the object's outline and then its node dots. During a radius drag the corner curves replace
// the dots; they come from the working copy, while the outline still comes from the focused
// object.
void add_focused(ui::Element& layer, const EditingOverlayInput& in, const FocusedObject& focused) {
    const AnnotationObject& object = focused.object;
    layer.children.push_back(annotation_outline_element(object, in.ratio));
    if (!in.radius_drag) {
        const auto points = annotation::annotation_path_points(object);
        for (std::size_t i = 0; i < points.size(); ++i) {
            // An arrow's third path point is highlighted whenever it exists, a polyline's point
            // only when it is the selected node. An empty selected_node equals no index.
            const bool highlighted = (object.tool == Tool::Arrow && i == 2) ||
                                     (object.tool == Tool::Polyline && focused.selected_node == i);
            layer.children.push_back(round_dot(points[i], in.ratio, highlighted ? kNodeHighlight : kEditAccent));
        }
    } else {
        std::vector<std::vector<Point>> curves;
        for (const CornerCurve& c : rounded_corner_curves(in.pending_copy.value_or(object))) {
            // Each cubic flattened finely enough for a 1 px line.
            std::vector<Point> run;
            // Both ends are included, which makes 17 points: t = 0 gives exactly c[0] and t = 1
            // exactly c[3].
            for (int step = 0; step <= 16; ++step) {
                const float t = static_cast<float>(step) / 16, u = 1 - t;
                // The cubic Bernstein weights, which add up to 1; at t = 0.5 they are 0.125,
                // 0.375, 0.375 and 0.125.
                const float a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
                run.push_back({a * c[0].x + b * c[1].x + d * c[2].x + e * c[3].x,
                               a * c[0].y + b * c[1].y + d * c[2].y + e * c[3].y});
            }
            curves.push_back(std::move(run));
        }
        // The runs stay open, since closing them would draw a chord across each corner.
        layer.children.push_back(stroke_canvas(std::move(curves), false, in.ratio, kEditAccent));
    }
}

// Returns the first handle whose hit circle holds the pointer, so where circles overlap the
// earlier entry wins. Pointer, position and hit radius are all document pixels, so the ratio plays
// no part. During a drag nothing counts as hovered, even with the pointer over another handle.
std::optional<std::uint32_t> hovered_handle(const EditingOverlayInput& in) {
    if (in.radius_drag) return std::nullopt;
    for (const auto& entry : in.radius_handles) {
        const float dx = in.pointer.x - entry.position.x, dy = in.pointer.y - entry.position.y;
        if (std::sqrt(dx * dx + dy * dy) <= entry.hit_radius) return entry.index;
    }
    return std::nullopt;
}

// Places the handles first, then one value chip at the dragged handle or, without a drag, at the
// hovered one.
void add_radius_handles(ui::Element& layer, const EditingOverlayInput& in) {
    static constexpr const char* kIds[] = {"radius-top-left", "radius-top-right", "radius-bottom-right",
                                           "radius-bottom-left"};
    const auto hovered = hovered_handle(in);
    const std::optional<Point> centre =
        in.focused ? std::optional(annotation::rect_centre(annotation::annotation_bounds(in.focused->object)))
                   : std::nullopt;
    for (const auto& entry : in.radius_handles) {
        // kIds holds four names, so a greater index would read past its end.
        if (entry.index > 3) continue;
        const float x = entry.position.x / in.ratio, y = entry.position.y / in.ratio;
        // The cursor follows the diagonal on which the handle lies as seen from the object's
        // centre. An offset of (-10, -10) gives the product 100 and so nwse; (10, -10) gives -100
        // and nesw. Using the reported position rather than the index keeps this right for a
        // turned object.
        const bool nwse = !centre || (entry.position.y - centre->y) * (entry.position.x - centre->x) >= 0;
        // 2 is dragged, 1 hovered and 0 neither.
        const std::uint32_t state = in.radius_drag == entry.index ? 2 : hovered == entry.index ? 1 : 0;
        ui::Element handle = ui::div()
                                 .id_as(kIds[entry.index])
                                 .absolute()
                                 .left(x - kHandleSide / 2)
                                 .top(y - kHandleSide / 2)
                                 .size(kHandleSide, kHandleSide)
                                 .cursor(nwse ? ui::CursorKind::resize_nwse : ui::CursorKind::resize_nesw)
                                 .child(handle_state_canvas(state, kEditAccent))
                                 .child(qa_bounds_probe(kIds[entry.index], in.probes));
        if (entry.index == 0) handle.children.push_back(qa_bounds_probe("radius-handle", in.probes));
        layer.children.push_back(std::move(handle));
    }
    const auto marked = in.radius_drag ? in.radius_drag : hovered;
    // The chip's maximum is worked out from the focused object's bounds, so without that object
    // there is no chip.
    if (!marked || !in.focused) return;
    const auto entry = std::find_if(in.radius_handles.begin(), in.radius_handles.end(),
                                    [&](const RadiusHandleEntry& e) { return e.index == *marked; });
    // The dragged index may be missing from the reported handles, and then there is no position
    // for a chip.
    if (entry == in.radius_handles.end()) return;
    // value_or returns a copy, which this reference keeps alive to the end of the function. The
    // shown radius is thus the one being dragged, while the bounds are those of the focused
    // object.
    const AnnotationObject& source = in.pending_copy.value_or(in.focused->object);
    const auto bounds = annotation::annotation_bounds(in.focused->object);
    // A 60 by 200 object allows 30, half its shorter side; a 300 by 200 one is held at 50.
    const float maximum = std::min(std::min(bounds.width, bounds.height) * 0.5f, 50.0f);
    // Keeps the index inside kOutward. The unclamped index still goes to handle_radius_value,
    // which answers with the uniform radius above 3.
    const std::uint32_t corner = std::min<std::uint32_t>(entry->index, 3);
    // Unit steps away from the object at each corner, in the same order as kIds; they are not
    // turned with the object.
    static constexpr float kOutward[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    ui::Element hint = radius_value_hint({.x = entry->position.x / in.ratio,
                                          .y = entry->position.y / in.ratio,
                                          .direction_x = kOutward[corner][0],
                                          .direction_y = kOutward[corner][1],
                                          .radius = handle_radius_value(source, entry->index),
                                          .maximum = maximum,
                                          .dragging = in.radius_drag.has_value()},
                                         in.palette);
    if (in.radius_drag) hint.children.push_back(qa_bounds_probe("radius-value-hint", in.probes));
    layer.children.push_back(std::move(hint));
}

void add_rotation_handle(ui::Element& layer, const EditingOverlayInput& in) {
    // A multiple selection needs only a reported handle, a single object also needs
    // rotation_allowed.
    if (!in.rotation || !(in.selected_count > 1 || in.rotation_allowed)) return;
    const RotationHandle r = *in.rotation;
    // The line goes in before the knob, so the knob is drawn over its end.
    layer.children.push_back(stroke_canvas({{r.anchor, r.handle}}, false, in.ratio, kEditAccent));
    layer.children.push_back(ui::div()
                                 .id_as("rotation-handle")
                                 .absolute()
                                 .left(r.handle.x / in.ratio - kRotationSide / 2)
                                 .top(r.handle.y / in.ratio - kRotationSide / 2)
                                 .size(kRotationSide, kRotationSide)
                                 .rounded(ui::Corners::all(9999))
                                 .bg(ui::rgb(0xFFFFFF))
                                 .border(ui::Edges::all(1))
                                 .border_color(kEditAccent)
                                 .child(qa_bounds_probe("rotation-handle", in.probes)));
}

}  // namespace

float handle_radius_value(const AnnotationObject& object, std::uint32_t index) {
    if (object.tool == Tool::Rectangle)
        return object.style.rectangle_radii && index <= 3 ? (*object.style.rectangle_radii)[index] : object.style.radius;
    if (object.tool == Tool::Mosaic || object.tool == Tool::Blur) return object.style.effect_radius;
    return object.style.radius;
}

std::vector<CornerCurve> rounded_corner_curves(const AnnotationObject& object) {
    const auto b = annotation::annotation_bounds(object);
    const auto rotation = annotation::annotation_rotation(object);
    // Clockwise from the top left, the order that kInward and the per-corner radii share.
    const Point corners[4] = {{b.x, b.y}, {b.x + b.width, b.y}, {b.x + b.width, b.y + b.height}, {b.x, b.y + b.height}};
    static constexpr float kInward[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    const float half = std::min(b.width, b.height) / 2;
    std::vector<CornerCurve> curves;
    for (std::uint32_t i = 0; i < 4; ++i) {
        float radius = object.style.radius;
        if (object.tool == Tool::Rectangle && object.style.rectangle_radii) radius = (*object.style.rectangle_radii)[i];
        else if (object.tool == Tool::Mosaic || object.tool == Tool::Blur) radius = object.style.effect_radius;
        // No radius exceeds half the shorter side, so curves on one side cannot overlap: a 40 by
        // 20 object with radius 15 gets 10.
        const float r = std::min(std::max(radius, 0.0f), half);
        // Written as a negation so that a radius that is not a number, which the min and max above
        // let through, is skipped too.
        if (!(r > 0)) continue;
        const float cx = corners[i].x, cy = corners[i].y, dx = kInward[i][0], dy = kInward[i][1];
        // Control points lie about 0.448 r from the corner. For a top left corner at (0, 0) with r
        // = 10 the curve is (0, 10), (0, 4.48), (4.48, 0), (10, 0).
        const float k = 1 - kBezierQuarter;
        CornerCurve c{Point{cx, cy + dy * r}, Point{cx, cy + dy * r * k}, Point{cx + dx * r * k, cy},
                      Point{cx + dx * r, cy}};
        // Turning comes last, because the offsets above hold only along the sides of the upright
        // box.
        for (Point& p : c) p = annotation::rotate_point(rotation, p);
        curves.push_back(c);
    }
    return curves;
}

ui::Element annotation_outline_element(const AnnotationObject& object, float ratio) {
    if (rounded_effect(object)) {
        std::vector<std::vector<Point>> runs;
        // Each segment becomes a run of two points, so gaps between segments stay unpainted.
        for (const auto& s : annotation::annotation_outline_segments(object))
            runs.push_back({annotation::annotation_rotate_point(object, {s.x0, s.y0}),
                            annotation::annotation_rotate_point(object, {s.x1, s.y1})});
        return stroke_canvas(std::move(runs), false, ratio, kEditAccent);
    }
    // The comparison is exact, so even the slightest turn takes the quadrilateral below.
    if (object.rotation == 0) return rect_outline_box(rect_of(annotation::annotation_rotated_bounds(object)), ratio, kEditAccent);
    const auto b = annotation::annotation_bounds(object);
    // The corners must go round the perimeter, since the run is closed in this order; swapping two
    // neighbours would cross the lines.
    std::vector<Point> quad{{b.x, b.y}, {b.x + b.width, b.y}, {b.x + b.width, b.y + b.height}, {b.x, b.y + b.height}};
    for (Point& p : quad) p = annotation::annotation_rotate_point(object, p);
    return stroke_canvas({std::move(quad)}, true, ratio, kEditAccent);
}

ui::Element editing_overlays(const EditingOverlayInput& in) {
    ui::Element layer = full_size_layer();
    if (in.marquee) layer.children.push_back(rect_outline_box(*in.marquee, in.ratio, kEditAccent).bg(kMarqueeFill));
    // With two or more selected, hovered outlines, node dots and radius handles are all left out,
    // even when no selection bounds were reported.
    if (in.selected_count < 2) {
        for (const auto& object : in.hovered) layer.children.push_back(annotation_outline_element(object, in.ratio));
        if (in.focused) add_focused(layer, in, *in.focused);
        add_radius_handles(layer, in);
    } else if (in.selection_bounds) {
        const auto b = *in.selection_bounds;
        layer.children.push_back(rect_outline_box(rect_of(b), in.ratio, kEditAccent));
        for (const Point p : {Point{b.x, b.y}, Point{b.x + b.width, b.y}, Point{b.x, b.y + b.height},
                              Point{b.x + b.width, b.y + b.height}})
            layer.children.push_back(round_dot(p, in.ratio, kEditAccent));
    }
    add_rotation_handle(layer, in);
    if (in.text_edit)
        layer.children.push_back(rect_outline_box(rect_of(annotation::annotation_rotated_bounds(*in.text_edit)),
                                                  in.ratio, kEditAccent));
    if (in.text_caret) {
        // The paint function holds its own shared pointer and callback, so it does not depend on
        // the input outliving this call.
        layer.children.push_back(
            ui::canvas([overlay = in.text_caret, report = in.on_caret_box](const ui::Bounds&, ui::Painter& painter) {
                const auto caret_box = paint_text_edit_overlay(*overlay, painter);
                // Calling an empty std::function would throw, so a host may leave the callback
                // unset.
                if (report) report(caret_box);
            })
                .over_parent());
    }
    return layer;
}

}  // namespace brivanta::canvas
