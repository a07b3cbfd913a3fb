/*
 * Works out what lies under the pointer and which cursor to show for it, without changing the
 * editor. `editor_classify_point` is the broadest query: an open text box answers first, then the
 * pending gesture, and with no gesture `classify_idle` tries the possible targets in a fixed
 * order. The other functions find a single kind of target, such as a path point, an object or a
 * rotation or radius handle, and the cursor code is built on them. Object searches stay inside the
 * current group scope, and one tolerance serves as the reach of the hit tests.
 */
#include "annotation/editor/hit_test.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "annotation/annotation_lookup.hpp"
#include "annotation/editor/group_scope.hpp"
#include "annotation/editor/selection.hpp"
#include "annotation/object_geometry.hpp"
#include "annotation/outline.hpp"

namespace brivanta::annotation {

namespace {

constexpr float kRadiansToDegrees = 57.29578F;

// Indexed by handle number, with the corners at 0, 2, 5 and 7. Opposite handles share a cursor: 0
// and 7, 1 and 6, 2 and 5, 3 and 4 add up to 7 and hold the same value.
constexpr EditorCursor kUprightHandleCursors[8] = {
    EditorCursor::ResizeDiagonalDown, EditorCursor::ResizeVertical,
    EditorCursor::ResizeDiagonalUp,   EditorCursor::ResizeHorizontal,
    EditorCursor::ResizeHorizontal,   EditorCursor::ResizeDiagonalUp,
    EditorCursor::ResizeVertical,     EditorCursor::ResizeDiagonalDown,
};

EditorCursor upright_handle_cursor(std::size_t index) {
    // Handle numbers also come from gestures and path point lists, so one past 7 gets a horizontal
    // cursor instead of reading beyond the table.
    return index < 8 ? kUprightHandleCursors[index] : EditorCursor::ResizeHorizontal;
}

bool is_straight_highlighter(const AnnotationObject& object) {
    return object.tool == Tool::Highlighter &&
           object.style.highlighter_shape == HighlighterShape::Line;
}

// Arrows, polylines and highlighter lines are reshaped point by point: a crosshair, not a resize.
bool has_point_handles(const AnnotationObject& object) {
    return object.tool == Tool::Arrow || object.tool == Tool::Polyline ||
           is_straight_highlighter(object);
}

// The order of the checks is the priority where targets overlap: rotation handle, corners of a
// multiple selection, nodes, radius handles, the focused body, then other objects. Reordering them
// changes which cursor wins.
EditorCursor classify_idle(const AnnotationEditor& editor, Point point, float tolerance) {
    const Tool tool = editor.tool;
    // Without an area every tool shows the crosshair, and the early return also protects the
    // dereferences of `editor.area` that follow.
    if (tool == Tool::Crop || !editor.area) {
        if (!editor.area) return EditorCursor::Crosshair;
        const PixelPoint pixel = round_to_pixel(point);
        const std::uint8_t edges = area_selection::edges_at(*editor.area, pixel, tolerance);
        // Edges are asked before the inside test, so a point within reach of a border shows a
        // resize cursor even when it also lies inside the area.
        if (edges == 0)
            return area_selection::contains(*editor.area, pixel) ? EditorCursor::Move
                                                                 : EditorCursor::Crosshair;
        return area_edges_cursor(edges);
    }
    // These tools ignore handles and objects, so the crosshair stays even over a selected object.
    if (tool == Tool::Eraser || tool == Tool::PixelEraser || tool == Tool::Pen)
        return EditorCursor::Crosshair;
    if (!editor.text_edit) {
        // The tolerance is also the `d` that places the handle, so its position and its hit radius
        // scale together.
        if (const auto handle = editor_rotation_handle_point(editor, tolerance);
            handle && std::hypot(point.x - handle->x, point.y - handle->y) <= tolerance) {
            return EditorCursor::Crosshair;
        }
    }
    const std::size_t selected = editor_selection_ids(editor).size();
    if (selected > 1) {
        if (const auto box = editor_selection_bounds(editor)) {
            // Several selected objects offer only the four corners of their common box here; the
            // side handles 1, 3, 4 and 6 are not tested.
            static constexpr std::uint8_t kCorners[] = {0, 2, 5, 7};
            if (const auto corner = handle_at_point(kCorners, *box, point, tolerance))
                return upright_handle_cursor(*corner);
        }
    }
    if (const AnnotationObject* focused = editor_focused_object(editor)) {
        // Zero is allowed because a text edit can supply the focused object with nothing selected.
        // The radius handles below are stricter: `editor_radius_handles` returns none unless
        // exactly one object is selected and no text edit is open.
        if (selected <= 1) {
            if (const auto node = object_node_at(*focused, point, tolerance)) {
                return has_point_handles(*focused) ? EditorCursor::Crosshair
                                                   : node_handle_cursor(*focused, *node);
            }
            if (const auto radius =
                    radius_handle_at(editor_radius_handles(editor, tolerance), point, tolerance)) {
                return diagonal_resize_cursor(*focused, radius->position);
            }
        }
        if (annotation_hit_test(*focused, point, tolerance, true)) return EditorCursor::Move;
    }
    if (editor_object_at(editor, point, tolerance) != nullptr) return EditorCursor::Move;
    if (tool == Tool::Text || tool == Tool::Watermark) return EditorCursor::Text;
    return tool == Tool::Edit ? EditorCursor::Default : EditorCursor::Crosshair;
}

// While an arrow or polyline is being placed by clicks, only existing objects of that same tool
// affect the cursor.
EditorCursor classify_point_gesture(const AnnotationEditor& editor, Tool tool, Point point,
                                    float tolerance) {
    const auto hit = editor_find_tool_object_at(editor, tool, point, tolerance);
    if (!hit) return EditorCursor::Crosshair;
    if (!hit->handle) return EditorCursor::Move;
    // A node shows the crosshair only if its object stands alone in the current scope. If the id
    // widens to a group of, say, three objects, the node shows Move just like the body.
    return selection_ids_in_scope(editor, {hit->id}).size() >= 2 ? EditorCursor::Move
                                                                   : EditorCursor::Crosshair;
}

} // namespace

EditorCursor area_edges_cursor(std::uint8_t edges) {
    using Direction = area_selection::ResizeDirection;
    switch (area_selection::resize_direction(edges)) {
    case Direction::Horizontal:
        return EditorCursor::ResizeHorizontal;
    case Direction::Vertical:
        return EditorCursor::ResizeVertical;
    case Direction::DiagonalDown:
        return EditorCursor::ResizeDiagonalDown;
    case Direction::DiagonalUp:
        return EditorCursor::ResizeDiagonalUp;
    // Leaves the switch to share the crosshair with any value the cases do not name.
    case Direction::None:
        break;
    }
    return EditorCursor::Crosshair;
}

// Returns the nearest path point within the tolerance, the limit included. With a tolerance of 6
// and points at distances 5 and 3, the second wins; at equal distances the strict comparison keeps
// the lower index. An object without path points gives no result.
std::optional<std::size_t> object_node_at(const AnnotationObject& object, Point point,
                                          float tolerance) {
    const std::vector<Point> handles = annotation_path_points(object);
    std::optional<std::size_t> best;
    float best_distance = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < handles.size(); ++i) {
        const float distance = std::hypot(point.x - handles[i].x, point.y - handles[i].y);
        if (distance <= tolerance && distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

// Without rotation the handle number alone decides. For a turned object the cursor follows the
// direction from the centre to the handle's actual position, since the numbered sides no longer
// face their usual way.
EditorCursor node_handle_cursor(const AnnotationObject& object, std::size_t index) {
    if (object.rotation == 0.0F) return upright_handle_cursor(index);
    const std::vector<Point> handles = annotation_path_points(object);
    if (index >= handles.size()) return EditorCursor::ResizeHorizontal;
    const Point centre = rect_centre(annotation_bounds(object));
    const float degrees =
        std::atan2(handles[index].y - centre.y, handles[index].x - centre.x) * kRadiansToDegrees;
    // Rounds to the nearest 45° step; `& 3` then folds opposite directions together, negative
    // steps included. With y pointing down, a handle straight above the centre is at -90°, step
    // -2, and `-2 & 3` is 2, vertical. One straight to the left is at 180°, step 4, which becomes
    // 0, horizontal.
    const auto octant = static_cast<std::int64_t>(std::round(degrees / 45.0F));
    static constexpr EditorCursor kByDirection[4] = {
        EditorCursor::ResizeHorizontal, EditorCursor::ResizeDiagonalDown,
        EditorCursor::ResizeVertical, EditorCursor::ResizeDiagonalUp};
    return kByDirection[static_cast<std::size_t>(octant & 3)];
}

EditorCursor diagonal_resize_cursor(const AnnotationObject& object, Point handle) {
    const Point centre = rect_centre(annotation_bounds(object));
    // Equal signs mean the handle lies below right or above left of the centre. An offset of (10,
    // 5) gives 50 and the downward diagonal, (10, -5) gives -50 and the upward one; a handle level
    // with the centre counts as downward.
    return (handle.y - centre.y) * (handle.x - centre.x) >= 0.0F ? EditorCursor::ResizeDiagonalDown
                                                                 : EditorCursor::ResizeDiagonalUp;
}

// Yields null when nothing is hit. The pointer refers to the document's own entry, so do not keep
// it across document edits.
const DocumentEntry* editor_object_at(const AnnotationEditor& editor, Point point, float tolerance) {
    const GroupPath scope = editor_current_scope(editor);
    return topmost_annotation_at(
        editor.document.entries, scope, editor.tool, point.x, point.y, tolerance,
        [](const AnnotationObject& object, float x, float y, float t, bool edit) {
            return annotation_hit_test(object, {x, y}, t, edit);
        });
}

std::optional<ToolObjectHit> editor_find_tool_object_at(const AnnotationEditor& editor, Tool tool,
                                                        Point point, float tolerance) {
    const GroupPath scope = editor_current_scope(editor);
    const auto& entries = editor.document.entries;
    // Goes from the last entry to the first and stops at the first hit. A node beats the body only
    // within one object: the body of a later entry still wins over a node of an earlier one.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (entry->object.tool != tool || !object_group_path_starts_with(*entry, scope)) continue;
        if (const auto node = object_node_at(entry->object, point, tolerance))
            return ToolObjectHit{entry->id, node};
        if (annotation_hit_test(entry->object, point, tolerance, true))
            return ToolObjectHit{entry->id, std::nullopt};
    }
    return std::nullopt;
}

std::optional<RotationHandle> editor_rotation_handle(const AnnotationEditor& editor, float d) {
    if (editor.text_edit) return std::nullopt;
    const std::vector<SelectionItem> items = editor_selected_objects(editor);
    if (items.empty()) return std::nullopt;
    // The distance handed over is four times `d`, so a `d` of 6 asks for 24.
    return rotation_handle_placement(items, editor.canvas.width, editor.canvas.height, 4.0F * d);
}

std::optional<Point> editor_rotation_handle_point(const AnnotationEditor& editor, float d) {
    const auto handle = editor_rotation_handle(editor, d);
    if (!handle) return std::nullopt;
    return handle->handle;
}

// `d` goes on to the placement of the handles, so hit testing must use handles made with the same
// value as the ones shown. The excluded tools get none even while an object is selected.
std::vector<RadiusHandle> editor_radius_handles(const AnnotationEditor& editor, float d) {
    switch (editor.tool) {
    case Tool::Crop:
    case Tool::Pen:
    case Tool::Eraser:
    case Tool::PixelEraser:
    case Tool::Lasso:
        return {};
    default:
        break;
    }
    if (editor.text_edit || editor_selection_ids(editor).size() != 1) return {};
    const AnnotationObject* focused = editor_focused_object(editor);
    if (focused == nullptr) return {};
    return radius_handle_positions(*focused, d);
}

// Takes the first handle within reach, not the nearest as `object_node_at` does. Where handles
// crowd together, their order in the list decides.
std::optional<RadiusHandle> radius_handle_at(const std::vector<RadiusHandle>& handles, Point point,
                                             float tolerance) {
    for (const RadiusHandle& handle : handles) {
        if (std::hypot(point.x - handle.position.x, point.y - handle.position.y) <= tolerance)
            return handle;
    }
    return std::nullopt;
}

EditorCursor editor_classify_point(const AnnotationEditor& editor, Point point, float tolerance) {
    if (editor.text_edit) {
        // The test uses an upright rectangle, borders included, even for turned text. A point
        // outside it falls through to the gesture, so an open text edit does not hide the other
        // targets.
        const Rect box = annotation_rotated_bounds(editor.text_edit->object);
        if (point.x >= box.x && point.x <= box.x + box.width && point.y >= box.y &&
            point.y <= box.y + box.height) {
            return EditorCursor::Text;
        }
    }
    return std::visit(
        [&](const auto& g) -> EditorCursor {
            using G = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<G, std::monostate>) {
                return classify_idle(editor, point, tolerance);
            } else if constexpr (std::is_same_v<G, AreaDragGesture>) {
                // `g.edges` matters only when the area is being resized, so moving and drawing a
                // new area are settled first.
                if (g.mode == AreaDragMode::Move) return EditorCursor::Move;
                if (g.mode == AreaDragMode::New) return EditorCursor::Crosshair;
                return area_edges_cursor(g.edges);
            } else if constexpr (std::is_same_v<G, ArrowSecondClickGesture>) {
                return classify_point_gesture(editor, Tool::Arrow, point, tolerance);
            } else if constexpr (std::is_same_v<G, PolylineGesture>) {
                return classify_point_gesture(editor, Tool::Polyline, point, tolerance);
            } else if constexpr (std::is_same_v<G, TransformGesture>) {
                // Taken from the handle that was grabbed, not from the pointer, so the cursor
                // stays the same when the pointer runs ahead of the box.
                if (const auto* resize = std::get_if<ResizeTransform>(&g.transform))
                    return upright_handle_cursor(resize->handle);
                return std::holds_alternative<MoveTransform>(g.transform) ? EditorCursor::Move
                                                                          : EditorCursor::Crosshair;
            } else if constexpr (std::is_same_v<G, ObjectGesture>) {
                // Uses the object as it was at the press, together with the handle position from
                // that moment. The working copy changes during the drag and could flip the
                // diagonal midway.
                if (const auto* radius = std::get_if<ObjectRadiusDrag>(&g.grip))
                    return diagonal_resize_cursor(g.start_object, radius->handle_point);
                const auto* drag = std::get_if<ObjectHandleDrag>(&g.grip);
                // The radius grip has already returned, so a missing handle drag can only mean
                // that the whole object is being moved.
                if (drag == nullptr) return EditorCursor::Move;
                const Tool t = g.start_object.tool;
                return t == Tool::Arrow || t == Tool::Polyline
                           ? EditorCursor::Crosshair
                           : node_handle_cursor(g.start_object, drag->handle);
            } else {
                // Covers drawing, lasso, erasing, marquee and text box drags. A gesture type newly
                // added to the variant also lands here without a compile error, so give it its own
                // branch if it needs another cursor.
                return EditorCursor::Crosshair;
            }
        },
        editor.gesture);
}

} // namespace brivanta::annotation
