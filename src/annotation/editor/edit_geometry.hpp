#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "annotation/editor/editor.hpp"

namespace brivanta::annotation {

// The geometry the pointer gestures, the hit tests and the canvas share. Document pixels (f32)
// unless a name says whole pixels; a box is (x, y, width, height).

bool rect_is_finite(const Rect& box);

// Half away from zero, saturated to the i32 range; NaN gives 0.
std::int32_t round_to_pixel(float value);
PixelPoint round_to_pixel(Point point);

// The eight handles of a box: 0 top-left, 1 top-middle, 2 top-right, 3 middle-left,
// 4 middle-right, 5 bottom-left, 6 bottom-middle, 7 bottom-right; handle k faces 7 − k.
std::array<Point, 8> box_handle_points(const Rect& box);

// The first of `indices` (each 0-7) whose handle lies within `tolerance` of the point.
std::optional<std::uint8_t> handle_at_point(std::span<const std::uint8_t> indices, const Rect& box,
                                            Point point, float tolerance);

// Where a move of the selection began on a handle of the selection box.
struct TransformOrigin {
    std::uint8_t handle = 7;
    Rect box;
};

// The uniform scale of a handle drag (1 without an origin), within 0.02 … 64.
float selection_scale_for_handle(const std::optional<TransformOrigin>& origin, Point pointer);

// The box of the objects' turned bounds; (0, 0, 0, 0) when not finite (an empty list).
Rect selection_union_box(const std::vector<SelectionItem>& objects);
// One object turns about its own centre, several about the middle of their union box.
Point selection_rotation_centre(const std::vector<SelectionItem>& objects);

struct RotationHandle {
    Point edge;
    Point handle;
    Point centre;
};

// The rotation handle at distance `c` beyond the top, else the bottom, right or left side, the
// first whose handle stays inside the canvas inset by min(c / 4, half a side).
RotationHandle rotation_handle_placement(const std::vector<SelectionItem>& objects,
                                         std::uint32_t canvas_width, std::uint32_t canvas_height,
                                         float c);

// Where a click on a polyline's span inserts a node: (index, point on the span), none on a node
// or off the line.
std::optional<std::pair<std::size_t, Point>> polyline_insertion_point(const AnnotationObject& object,
                                                                      Point point, float tolerance);
// Inserts `point` before position `index` (the length appends).
void annotation_insert_point(AnnotationObject& object, std::size_t index, Point point);

// Drops an arrow's bend when it lies within 6 px of the middle of start and end.
void straighten_flat_arrow(AnnotationObject& object);

// The drag end at the same distance from `from`, its angle rounded to a multiple of `step`
// radians.
Point snap_angle_step(Point from, Point to, float step);
Point snap_angle_22_5(Point from, Point to);
Point snap_angle_45(Point from, Point to);

// The drag end whose sides keep width ÷ height = `ratio` (1: a square), signs of the drag kept;
// with `limit` the end also stays inside that box.
Point square_drag_end(Point start, Point end, float ratio, const std::optional<Rect>& limit);

// A box after dragging its handle 0-7 to the point: normalised, each side at least 2.
Rect resize_rect_by_handle(const Rect& bounds, std::uint8_t handle, Point point);

} // namespace brivanta::annotation
