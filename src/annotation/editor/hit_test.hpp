#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "annotation/editor/edit_geometry.hpp"
#include "annotation/editor/radius_handle.hpp"

namespace brivanta::annotation {

// What lies under a point: handles of the selection, the capture area's edges, objects of the
// scope. Points are document pixels; the tolerance is the host's 6 view points in document
// pixels.

// The cursor class of a point; the host maps each to a cursor of its own.
enum class EditorCursor : std::uint8_t {
    Default = 0,
    Crosshair = 1,
    Text = 2,
    Move = 3,
    ResizeHorizontal = 4,
    ResizeVertical = 5,
    ResizeDiagonalDown = 6, // top-left to bottom-right
    ResizeDiagonalUp = 7,   // top-right to bottom-left
};

// The cursor of an edge set (`area_selection::resize_direction`); a crosshair for no direction.
EditorCursor area_edges_cursor(std::uint8_t edges);

// The object's handle nearest to the point within the tolerance (the lower index on a tie).
std::optional<std::size_t> object_node_at(const AnnotationObject& object, Point point,
                                          float tolerance);
EditorCursor node_handle_cursor(const AnnotationObject& object, std::size_t index);
// The cursor over a radius handle at `handle`.
EditorCursor diagonal_resize_cursor(const AnnotationObject& object, Point handle);

// The topmost object of the scope under the point: any object with interior counting for the
// Edit tool, else only objects of the current tool by outline or fill.
const DocumentEntry* editor_object_at(const AnnotationEditor& editor, Point point, float tolerance);

struct ToolObjectHit {
    ObjectId id = 0;
    std::optional<std::size_t> handle; // none: the body was hit
};
// The topmost object of `tool` in the scope whose handle or body lies under the point.
std::optional<ToolObjectHit> editor_find_tool_object_at(const AnnotationEditor& editor, Tool tool,
                                                        Point point, float tolerance);

// The selection's rotation handle at distance 4 × `d`; none with a text edit or no selection.
std::optional<RotationHandle> editor_rotation_handle(const AnnotationEditor& editor, float d);
std::optional<Point> editor_rotation_handle_point(const AnnotationEditor& editor, float d);

// The focused object's radius handles while exactly one object is selected and the tool is none
// of Crop, Pen, Eraser, PixelEraser and Lasso.
std::vector<RadiusHandle> editor_radius_handles(const AnnotationEditor& editor, float d);

// The first radius handle within the tolerance of the point.
std::optional<RadiusHandle> radius_handle_at(const std::vector<RadiusHandle>& handles, Point point,
                                             float tolerance);

// The cursor class of a point for the host's hover.
EditorCursor editor_classify_point(const AnnotationEditor& editor, Point point, float tolerance);
inline EditorCursor editor_hit_test(const AnnotationEditor& editor, Point point, float tolerance) {
    return editor_classify_point(editor, point, tolerance);
}

} // namespace brivanta::annotation
