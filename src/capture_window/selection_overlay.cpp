/*
 * Works in two steps: the first reads the editor and collects the grips in document pixels, the
 * second converts them to logical pixels and paints them. The editor's state is tested in a fixed
 * order, with the marquee first, then text editing, then the selection. Keeping the grips as plain
 * data lets the painting do without the editor.
 */
#include "capture_window/selection_overlay.hpp"

#include <algorithm>
#include <variant>

#include "annotation/editor/edit_geometry.hpp"
#include "annotation/editor/hit_test.hpp"
#include "annotation/editor/selection.hpp"
#include "annotation/outline.hpp"
#include "capture_window/capture_paint.hpp"

namespace brivanta::capture_window {

SelectionGrips selection_grips(const annotation::AnnotationEditor& editor, float tolerance) {
    SelectionGrips grips;
    // A marquee has a box and no handles. It may be dragged in any direction, so the corners are
    // sorted: from (50, 40) to (20, 90) gives x 20, y 40, width 30, height 50.
    if (const auto* marquee = std::get_if<annotation::MarqueeGesture>(&editor.gesture)) {
        const float x = std::min(marquee->start.x, marquee->current.x), y = std::min(marquee->start.y, marquee->current.y);
        grips.box = annotation::Rect{x, y, std::max(marquee->start.x, marquee->current.x) - x,
                                     std::max(marquee->start.y, marquee->current.y) - y};
        return grips;
    }
    // No grips are shown while text is being edited, even if an object is selected.
    if (editor.text_edit) return grips;
    const auto ids = annotation::editor_selection_ids(editor);
    if (ids.empty()) return grips;
    grips.box = annotation::editor_selection_bounds(editor);
    // A single id without a focused object is handled like a selection of several and gets the
    // corners of the box.
    const auto* focused = ids.size() == 1 ? annotation::editor_focused_object(editor) : nullptr;
    if (focused != nullptr) {
        grips.handles = annotation::annotation_path_points(*focused);
    } else if (grips.box) {
        const auto corners = annotation::box_handle_points(*grips.box);
        grips.handles.assign(corners.begin(), corners.end());
    }
    for (const auto& radius : annotation::editor_radius_handles(editor, tolerance)) grips.handles.push_back(radius.position);
    grips.rotation = annotation::editor_rotation_handle_point(editor, tolerance);
    return grips;
}

void paint_selection_grips(const SelectionGrips& grips, ui::Painter& painter, float scale) {
    // One device pixel in logical units: 0.5 at scale 2.
    const float line = 1.0f / scale;
    if (grips.box) {
        const auto& b = *grips.box;
        // The frame is one line larger on each side than the box. At scale 2, x 100 and width 40
        // become 49.5 and 21.
        painter.paint_quad({{b.x / scale - line, b.y / scale - line}, {b.width / scale + 2 * line, b.height / scale + 2 * line}},
                           std::nullopt, {}, ui::Edges::all(line), kFrameColour);
    }
    // Handles are drawn at a fixed on-screen size, white with the frame colour around them.
    const float half = 4.0f;
    const auto handle = [&](annotation::Point p, const ui::Corners& corners) {
        painter.paint_quad({{p.x / scale - half, p.y / scale - half}, {2 * half, 2 * half}}, ui::Rgba{255, 255, 255, 255},
                           corners, ui::Edges::all(line), kFrameColour);
    };
    for (const auto& p : grips.handles) handle(p, {});
    // A radius of half the handle's side makes this one round, which sets it apart from the square
    // handles.
    if (grips.rotation) handle(*grips.rotation, ui::Corners::all(half));
}

}  // namespace brivanta::capture_window
