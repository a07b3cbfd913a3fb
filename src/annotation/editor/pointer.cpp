/*
 * Turns presses, moves and releases of the pointer into edits of an AnnotationEditor. The calls
 * share editor.gesture, a variant: a press picks the alternative, editor_pointer_move updates it,
 * and editor_pointer_up applies the last point and commits, except that a too short arrow and a
 * polyline stay open for further presses. Moves and releases take no shift flag, so a caller that
 * wants snapping first passes their point through the constrain functions, which read the gesture
 * but change nothing. The area functions pair a query for what a press would grab with a starter
 * for that drag.
 */
#include "annotation/editor/pointer.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "annotation/editor/commit.hpp"
#include "annotation/editor/group_scope.hpp"
#include "annotation/editor/operations.hpp"
#include "annotation/editor/selection.hpp"
#include "annotation/editor/text_edit.hpp"
#include "annotation/object_geometry.hpp"
#include "annotation/outline.hpp"

namespace brivanta::annotation {

namespace {

constexpr float kDragSlop = 4.0F;            // a drag counts once the pointer left the press by this
constexpr float kArrowClick = 4.0F;          // an arrow shorter than this waits for its end
constexpr float kPolylineNodeSpacing = 2.0F; // presses closer than this add no node
constexpr float kLassoSpacing = 0.5F;
constexpr float kRadiansToDegrees = 57.29578F;
constexpr float kDegreesToRadiansF = 0.017453292F;
constexpr float kStraightStep = 0.3926991F; // 22.5°
constexpr float kRotationSnapDegrees = 15.0F;
constexpr float kEraseMinimumWidth = 12.0F;

float distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

Point to_point(PixelPoint p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }

Rect canvas_box(const AnnotationEditor& editor) {
    return {0.0F, 0.0F, static_cast<float>(editor.canvas.width),
            static_cast<float>(editor.canvas.height)};
}

// The right and bottom edges are exclusive: a canvas 100 wide holds x from 0 to 99. The sign tests
// come before the casts to unsigned.
bool canvas_holds(const AnnotationEditor& editor, PixelPoint p) {
    return p.x >= 0 && p.y >= 0 && static_cast<std::uint32_t>(p.x) < editor.canvas.width &&
           static_cast<std::uint32_t>(p.y) < editor.canvas.height;
}

// The gesture keeps a copy of the area as it was at the press, possibly none, so later moves can
// work from it while editor.area is overwritten.
void start_area_drag(AnnotationEditor& editor, AreaDragMode mode, std::uint8_t edges,
                     PixelPoint press) {
    editor.gesture = AreaDragGesture{editor.area, mode, edges, press};
}

bool is_square_tool(Tool tool) {
    switch (tool) {
    case Tool::Rectangle:
    case Tool::Ellipse:
    case Tool::Triangle:
    case Tool::Diamond:
    case Tool::Star:
    case Tool::Mosaic:
    case Tool::HighlighterRect:
    case Tool::Blur:
    case Tool::Spotlight:
        return true;
    default:
        return false;
    }
}

bool is_line_highlighter(const AnnotationObject& object) {
    return object.tool == Tool::Highlighter &&
           object.style.highlighter_shape == HighlighterShape::Line;
}

// A straight Pen stroke's end: 22.5° steps and a whole length from the start.
Point straight_stroke_end(Point start, Point point) {
    // From (0, 0) a pointer at (10, 3) lies at 16.7°, which rounds to 22.5°, and its length 10.44
    // is cut to 10, giving about (9.24, 3.83). editor_pointer_move runs this again on points that
    // were already constrained, so a result has to map to itself.
    const float angle =
        std::round(std::atan2(point.y - start.y, point.x - start.x) / kStraightStep) * kStraightStep;
    // A length the constraint itself produced may come back a hair short; it keeps its pixels.
    const float length = std::trunc(distance(start, point) + 0.001F);
    return {start.x + length * std::cos(angle), start.y + length * std::sin(angle)};
}

// Gives the point to feed to the drag, not the new area. A new area becomes a square, a dragged
// corner keeps the proportions the area had at the press, and a move or a single edge is left
// free. Each result is clamped to the canvas.
Point constrain_area_drag(const AnnotationEditor& editor, const AreaDragGesture& drag, Point point) {
    const Rect canvas = canvas_box(editor);
    Point result = point;
    if (drag.mode == AreaDragMode::New) {
        result = square_drag_end(to_point(drag.press), point, 1.0F, canvas);
    } else if (drag.mode != AreaDragMode::Move && drag.start_area) {
        const std::uint8_t h = drag.edges & (kAreaEdgeLeft | kAreaEdgeRight);
        const std::uint8_t v = drag.edges & (kAreaEdgeTop | kAreaEdgeBottom);
        // Exactly one horizontal and one vertical edge make a corner; a mask with both left and
        // right set does not count.
        const bool corner = (h == kAreaEdgeLeft || h == kAreaEdgeRight) &&
                            (v == kAreaEdgeTop || v == kAreaEdgeBottom);
        if (corner) {
            const EditorRect& a = *drag.start_area;
            // A height of 0 is taken as 1 to avoid dividing by zero.
            const float ratio = static_cast<float>(a.width) /
                                static_cast<float>(a.height == 0 ? 1 : a.height);
            // The corner opposite the dragged one stays put: with x 10 and width 100, dragging the
            // left edge fixes x at 110. The sum is made in 64 bits because x plus width can exceed
            // 32.
            const Point fixed{static_cast<float>(h == kAreaEdgeLeft ? std::int64_t{a.x} + a.width : a.x),
                              static_cast<float>(v == kAreaEdgeTop ? std::int64_t{a.y} + a.height : a.y)};
            // By delta the moving corner follows the pointer's offset; constrain that corner.
            const Point moving = drag.mode == AreaDragMode::EdgesByDelta
                                     ? to_point(area_selection::anchor_by_edges(
                                           a, drag.edges, drag.press, round_to_pixel(point)))
                                     : point;
            const Point constrained = square_drag_end(fixed, moving, ratio, canvas);
            // The corner's correction is added to the pointer, which keeps the offset between the
            // two. With the pointer at (103, 52), the corner at (100, 50) and its constrained
            // place at (100, 60), the result is (103, 62). Without an offset this is just the
            // constrained corner.
            result = {point.x + constrained.x - moving.x, point.y + constrained.y - moving.y};
        }
    }
    return {std::clamp(result.x, 0.0F, canvas.width), std::clamp(result.y, 0.0F, canvas.height)};
}

Point constrain_handle_drag(const ObjectGesture& g, const ObjectHandleDrag& drag, Point point) {
    const AnnotationObject& o = g.start_object;
    // move_object measures the slop on the point it receives, so snapping a mere click on a node
    // could carry it past 4 pixels and reshape the object.
    if ((o.tool == Tool::Arrow || o.tool == Tool::Polyline) && distance(point, g.start) < kDragSlop)
        return point;
    const std::vector<Point> nodes = annotation_path_points(o);
    const std::size_t h = drag.handle;
    // Handles 0 and 1 are the two ends here, so 1 - h below is the end that stays put and serves
    // as the centre of the snapping.
    const bool two_point_end = o.points.size() == 2 && h <= 1 && nodes.size() >= 2;
    if (is_line_highlighter(o) && two_point_end) return snap_angle_45(nodes[1 - h], point);
    if (o.tool == Tool::Pen && two_point_end) return snap_angle_22_5(nodes[1 - h], point);
    // Only the two ends of an arrow snap, each about the other; its further handles follow the
    // pointer freely.
    if (o.tool == Tool::Arrow) return h <= 1 && nodes.size() >= 2 ? snap_angle_45(nodes[1 - h], point) : point;
    if (o.tool == Tool::Polyline) {
        if (nodes.size() < 2 || h >= nodes.size()) return point;
        // A node snaps about the one before it; the first has none and uses the second.
        return snap_angle_45(nodes[h == 0 ? 1 : h - 1], point);
    }
    // Only the corners 0, 2, 5 and 7 keep proportions. Corner h faces 7 - h, so 0 pairs with 7 and
    // 2 with 5.
    if (h != 0 && h != 2 && h != 5 && h != 7) return point;
    const Rect b = annotation_bounds(o);
    const float ratio = b.width / std::max(b.height, 1.0F);
    const Point opposite = box_handle_points(b)[7 - h];
    // The proportions hold along the object's own axes, so the point is unrotated for the
    // constraint and rotated back after it, as drag_object_handle expects a point on the canvas
    // and unrotates it itself.
    const Point local = annotation_unrotate_point(o, point);
    return annotation_rotate_point(o, square_drag_end(opposite, local, ratio, std::nullopt));
}

// Chooses the constraint by the gesture in progress and returns the point unchanged for gestures
// that have none, or whose object has no point yet to measure from.
Point constrain_with_shift(const AnnotationEditor& editor, Point point) {
    return std::visit(
        [&](const auto& g) -> Point {
            using G = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<G, AreaDragGesture>) {
                return constrain_area_drag(editor, g, point);
            } else if constexpr (std::is_same_v<G, DrawGesture>) {
                const AnnotationObject& o = g.object;
                if (o.points.empty()) return point;
                const Point start = o.points.front();
                // The straight flag is tested before the tool, so such a stroke keeps its 22.5°
                // steps and whole length.
                if (g.straight) return straight_stroke_end(start, point);
                if (is_square_tool(o.tool)) return square_drag_end(start, point, 1.0F, std::nullopt);
                if (o.tool == Tool::Arrow || is_line_highlighter(o)) return snap_angle_45(start, point);
                return point;
            } else if constexpr (std::is_same_v<G, ArrowSecondClickGesture>) {
                return g.object.points.empty() ? point : snap_angle_45(g.object.points.front(), point);
            } else if constexpr (std::is_same_v<G, PolylineGesture>) {
                const auto& p = g.object.points;
                // The last point is the loose end that follows the pointer, so the snapping starts
                // from the one before it, the last placed node.
                return p.size() < 2 ? point : snap_angle_45(p[p.size() - 2], point);
            } else if constexpr (std::is_same_v<G, TransformGesture>) {
                const auto* rotate = std::get_if<RotateTransform>(&g.transform);
                if (rotate == nullptr) return point;
                const Point c = rotate->centre;
                // Steps of 15° count from the angle at the press, not from the horizontal. With a
                // start angle of 10° and the pointer at 52°, the turn of 42° rounds to 45° and the
                // result lies at 55°. The jump of atan2 at 180° does no harm, because 360° is a
                // whole number of steps.
                const float angle =
                    std::atan2(point.y - c.y, point.x - c.x) * kRadiansToDegrees - rotate->start_angle;
                const float snapped = rotate->start_angle +
                                      std::round(angle / kRotationSnapDegrees) * kRotationSnapDegrees;
                // The distance from the centre is kept, so only the direction of the pointer
                // changes.
                const float d = distance(point, c);
                return {c.x + d * std::cos(snapped * kDegreesToRadiansF),
                        c.y + d * std::sin(snapped * kDegreesToRadiansF)};
            } else if constexpr (std::is_same_v<G, ObjectGesture>) {
                const auto* drag = std::get_if<ObjectHandleDrag>(&g.grip);
                return drag != nullptr ? constrain_handle_drag(g, *drag, point) : point;
            } else {
                return point;
            }
        },
        editor.gesture);
}

void move_lasso(AnnotationEditor& editor, LassoGesture& g, Point point) {
    // The outline is held within the area recorded when the lasso began.
    const Point p{std::clamp(point.x, static_cast<float>(g.area.x),
                             static_cast<float>(std::int64_t{g.area.x} + g.area.width)),
                  std::clamp(point.y, static_cast<float>(g.area.y),
                             static_cast<float>(std::int64_t{g.area.y} + g.area.height))};
    // Points less than half a pixel from the last one are dropped. The comparison is negated so
    // that a NaN distance is dropped as well.
    if (!g.points.empty() && !(distance(p, g.points.back()) >= kLassoSpacing)) return;
    g.points.push_back(p);
    ++editor.change_counter;
}

void move_erase(AnnotationEditor& editor, EraseGesture& g, Point point) {
    // The eraser reaches half the stroke width but at least 6: a width of 4 gives 6, a width of 30
    // gives 15.
    const float tolerance = std::max(editor.working_style.width, kEraseMinimumWidth) * 0.5F;
    const GroupPath scope = editor_current_scope(editor);
    for (const DocumentEntry& entry : editor.document.entries) {
        if (!object_group_path_starts_with(entry, scope)) continue;
        // Objects are only marked while the pointer moves; the document stays as it is until the
        // gesture is committed. Skipping marked ids keeps each one in the list once and spares a
        // second hit test.
        if (std::find(g.marked.begin(), g.marked.end(), entry.id) != g.marked.end()) continue;
        if (annotation_hit_test(entry.object, point, tolerance, true)) g.marked.push_back(entry.id);
    }
    ++editor.change_counter;
}

void move_transform(AnnotationEditor& editor, TransformGesture& g, Point point) {
    g.current = point;
    // The copies are worked out from the state at the press and the whole way to the current
    // point, not from the previous move, so rounding does not build up.
    apply_selection_transform(g.start, g.copies, g.press, point, g.transform);
    // The working style follows the copy of the selected object, or the last copy when the
    // selected one is not among them.
    const auto primary = std::find_if(g.copies.begin(), g.copies.end(), [&](const SelectionItem& item) {
        return editor.selected && item.first == *editor.selected;
    });
    if (primary != g.copies.end()) {
        editor.working_style = primary->second.style;
    } else if (!g.copies.empty()) {
        editor.working_style = g.copies.back().second.style;
    }
    ++editor.change_counter;
}

// Sets the text box's left and right edges, keeping its corner order.
void set_box_edges(AnnotationObject& object, float left, float right) {
    if (object.points.size() < 2) return;
    Point& a = object.points[0];
    Point& b = object.points[1];
    // With a.x 50 and b.x 10, edges 20 and 80 set b.x to 20 and a.x to 80, so the point that was
    // on the right stays there.
    if (a.x <= b.x) {
        a.x = left;
        b.x = right;
    } else {
        b.x = left;
        a.x = right;
    }
}

void move_text_box(AnnotationEditor& editor, TextBoxDragGesture& g, Point point) {
    // Only a newly begun text has its box sized by the drag; an edit of an existing object is left
    // alone.
    if (!editor.text_edit || editor.text_edit->existing) return;
    AnnotationObject& object = editor.text_edit->object;
    // Only horizontal travel counts, since the drag sets a width.
    const float dx = std::fabs(point.x - g.press.x);
    if (dx >= kDragSlop) {
        const float left = std::min(g.press.x, point.x);
        // The box is at least one font size wide. Pressed at 100 and dragged to 94 with font size
        // 20, it runs from 94 to 114.
        set_box_edges(object, left, left + std::max(object.style.font_size, dx));
        editor.auto_width = false;
    } else if (!g.placed) {
        // A click or tiny drag places the box at the press with its present width and leaves the
        // width automatic. editor_pointer_up also moves first, so a press released on the spot
        // gets here; the placed flag keeps later small moves from placing it again.
        const Rect box = annotation_bounds(object);
        const float left = object.style.text.background ? g.press.x - 4.0F : g.press.x;
        set_box_edges(object, left, left + box.width);
        editor.auto_width = true;
        g.placed = true;
    }
    editor_refit_text_edit(editor);
}

// The working copy with the handle or node `handle` dragged to the point.
void drag_object_handle(ObjectGesture& g, std::uint64_t handle, Point point) {
    // Works from the object as it was at the press and writes to g.working, which move_object has
    // just reset to that object. Points are stored unrotated, so the pointer is first brought into
    // the object's own frame.
    const AnnotationObject& start = g.start_object;
    const Point local = annotation_unrotate_point(start, point);
    const Point centre = rect_centre(annotation_bounds(start));
    const bool two_point_stroke =
        start.points.size() == 2 && (start.tool == Tool::Pen || is_line_highlighter(start));
    if (start.tool == Tool::Arrow) {
        annotation_set_arrow_node(g.working, handle, local);
        // Moving a node can change the bounds and with them their centre, so the centre from
        // before the change is handed over to re-anchor the rotation.
        annotation_reanchor_rotation(g.working, centre);
    } else if ((two_point_stroke && handle <= 1) ||
               (start.tool == Tool::Polyline && handle < start.points.size())) {
        g.working.points[handle] = local;
        annotation_reanchor_rotation(g.working, centre);
    } else if (!two_point_stroke && start.tool != Tool::Polyline) {
        const Rect box = resize_rect_by_handle(annotation_bounds(start),
                                               static_cast<std::uint8_t>(std::min<std::uint64_t>(handle, 7)),
                                               local);
        g.working = annotation_fit_to_rect(start, box);
    }
}

void move_object(AnnotationEditor& editor, ObjectGesture& g, Point point) {
    const AnnotationObject& start = g.start_object;
    // Each move starts again from the original, so offsets do not add up and returning to within 4
    // pixels of the press restores the object.
    g.working = start;
    const bool dragged = distance(point, g.start) >= kDragSlop;
    std::visit(
        [&](auto& grip) {
            using G = std::decay_t<decltype(grip)>;
            if constexpr (std::is_same_v<G, ObjectRadiusDrag>) {
                // This runs even below the slop, with a travel of 0, so that the grip and the
                // working style hold the current radius from the first move on.
                const float travel = dragged ? radius_drag_delta(grip.corner, start, g.start, point) : 0.0F;
                const float value = radius_drag_value(start, grip.corner, travel);
                annotation_set_corner_radius(g.working, grip.corner, value);
                grip.value = value;
                style_take_object_radii(editor.working_style, g.working);
            } else if constexpr (std::is_same_v<G, ObjectMove>) {
                if (dragged) annotation_translate(g.working, point.x - g.start.x, point.y - g.start.y);
            } else if (dragged) {
                drag_object_handle(g, grip.handle, point);
            }
        },
        g.grip);
    ++editor.change_counter;
}

// The number comes from how many serials exist, not from their texts: with three in the document
// the next is "4".
std::string next_serial_text(const AnnotationDocument& document) {
    const auto count = std::count_if(document.entries.begin(), document.entries.end(),
                                     [](const DocumentEntry& e) { return e.object.tool == Tool::Serial; });
    return std::to_string(count + 1);
}

void press_nothing_hit(AnnotationEditor& editor, Point point, bool shift,
                       const AnnotationStyle& tool_style) {
    editor.selected.reset();
    switch (editor.tool) {
    // A press with these tools creates no object, so they must not reach the default branch, which
    // starts a drawing.
    case Tool::Crop:
    case Tool::Eraser:
    case Tool::Lasso:
    case Tool::SmartMosaic:
        return;
    case Tool::Edit:
        editor.gesture = MarqueeGesture{point, point};
        return;
    case Tool::Polyline: {
        AnnotationObject polyline = new_annotation_object(Tool::Polyline, point, editor.working_style);
        // The extra point is the loose end: moves overwrite it, and a later press fixes it as a
        // node.
        polyline.points.push_back(point);
        editor.gesture = PolylineGesture{std::move(polyline)};
        ++editor.change_counter;
        return;
    }
    case Tool::Text:
        editor_begin_text_edit(editor, false, 0, point);
        // The drag that sizes the box starts only if the text edit was really opened.
        if (editor.text_edit) editor.gesture = TextBoxDragGesture{point, false};
        return;
    case Tool::Serial: {
        AnnotationObject serial = new_annotation_object(Tool::Serial, point, editor.working_style);
        serial.text = next_serial_text(editor.document);
        // A serial goes into the document at once and is selected; no gesture is set for the
        // release to finish.
        editor.selected = editor_insert_object(editor, std::move(serial));
        ++editor.change_counter;
        return;
    }
    default:
        editor.working_style = tool_style;
        editor_begin_drawing(editor, point, shift);
        return;
    }
}

// A press while an arrow waits for its end or a polyline is being placed.
void press_point_gesture(AnnotationEditor& editor, Point point, float tolerance, bool shift) {
    // The caller must have checked that the gesture is one of these two. The tool is taken from
    // the gesture rather than from editor.tool, and a press on an existing object of that tool
    // ends the pending one and grabs the object instead.
    const Tool tool = std::holds_alternative<ArrowSecondClickGesture>(editor.gesture) ? Tool::Arrow
                                                                                       : Tool::Polyline;
    if (const auto hit = editor_find_tool_object_at(editor, tool, point, tolerance)) {
        editor_end_gesture(editor);
        editor_grab_object(editor, hit->id, point, hit->handle);
        return;
    }
    // This reads the start point from the gesture, so it has to run before the arrow's object is
    // moved out below.
    const Point constrained = editor_constrain_point_exact(editor, point, shift);
    if (auto* arrow = std::get_if<ArrowSecondClickGesture>(&editor.gesture)) {
        AnnotationObject object = std::move(arrow->object);
        if (object.points.size() >= 2) {
            object.points[1] = constrained;
        } else {
            object.points.push_back(constrained);
        }
        // Turning back into a DrawGesture lets the second press be dragged, and editor_pointer_up
        // then tests the arrow's length again.
        editor.gesture = DrawGesture{std::move(object), false};
    } else {
        auto& points = std::get<PolylineGesture>(editor.gesture).object.points;
        points.back() = constrained;
        // The loose end is fixed here, and a new one is added only at 2 or more pixels from the
        // previous node. After a node at (50, 0), a press at (51, 0) therefore adds nothing, which
        // absorbs the second press of a double click.
        if (points.size() >= 2 && distance(points.back(), points[points.size() - 2]) >= kPolylineNodeSpacing)
            points.push_back(constrained);
    }
    ++editor.change_counter;
}

// An area drag may start only when nothing else is in progress: no gesture, no text edit and no
// watermark input. A true result also guarantees that editor.area can be dereferenced, on which
// the callers rely.
bool area_starter_ready(const AnnotationEditor& editor) {
    return std::holds_alternative<std::monostate>(editor.gesture) && !editor.text_edit &&
           !editor.watermark.input_text && editor.area &&
           area_fits_canvas(*editor.area, editor.canvas);
}

bool area_edge_ready(const AnnotationEditor& editor, PixelPoint point) {
    // The containment test comes last because it needs the area that area_starter_ready has
    // checked.
    return editor.tool == Tool::Edit && editor.document.entries.empty() && !editor.lasso_result &&
           area_starter_ready(editor) && area_selection::contains(*editor.area, point);
}

} // namespace

void editor_grab_object(AnnotationEditor& editor, ObjectId id, Point point,
                        std::optional<std::size_t> handle) {
    editor.selected = id;
    // When the object belongs to a group in the current scope, the whole group is selected and
    // moved, and the handle is ignored.
    const std::vector<ObjectId> unit = selection_ids_in_scope(editor, {id});
    if (unit.size() > 1) {
        editor.multi_selection = unit;
        editor_begin_move_selection(editor, point, std::nullopt);
        return;
    }
    editor.multi_selection.clear();
    editor_begin_object_gesture(editor, id, point,
                                handle ? ObjectGrip{ObjectHandleDrag{*handle}} : ObjectGrip{ObjectMove{}});
    ++editor.change_counter;
}

void editor_begin_drawing(AnnotationEditor& editor, Point point, bool shift) {
    editor.working_style = editor_tool_style(editor);
    const Tool tool = editor.tool;
    if (tool == Tool::Rectangle || tool == Tool::Mosaic || tool == Tool::HighlighterRect ||
        tool == Tool::Blur || tool == Tool::Spotlight) {
        // try_emplace records the style on the tool's first drawing and leaves an entry that
        // already exists untouched.
        editor.tool_styles.try_emplace(tool, editor.working_style);
    }
    editor.gesture =
        DrawGesture{new_annotation_object(tool, point, editor.working_style), tool == Tool::Pen && shift};
    ++editor.change_counter;
}

// The order of the tests decides what a press means. Tools that ignore objects return first; an
// arrow or polyline waiting for points comes before the commit, which would otherwise end it; then
// come the area, the rotation handle, a multiple selection, the selected object's handles and
// body, other objects, and last empty canvas.
void editor_pointer_down(AnnotationEditor& editor, Point point, float tolerance, bool shift) {
    editor_revalidate_scope(editor);
    const PixelPoint pixel = round_to_pixel(point);
    const Tool tool = editor.tool;
    if (tool == Tool::Watermark) {
        if (editor.document.change_stamp != editor.watermark_synced_stamp) {
            editor_sync_watermark_state(editor, std::nullopt);
            ++editor.change_counter;
        }
        return;
    }
    // With an area present the press does nothing for this tool; without one it goes on and drags
    // out an area below.
    if (tool == Tool::SmartMosaic && editor.area) return;
    if (tool == Tool::Lasso) {
        // An earlier lasso result is dropped on any press, whether it starts a new outline inside
        // the area or a new area outside it.
        editor.lasso_result.reset();
        if (editor.area && area_selection::contains(*editor.area, pixel)) {
            editor_clear_selection(editor);
            editor.gesture = LassoGesture{{point}, *editor.area};
            ++editor.change_counter;
        } else {
            start_area_drag(editor, AreaDragMode::New, 0, pixel);
        }
        return;
    }
    if (tool == Tool::PixelEraser && editor.area) {
        editor_clear_selection(editor);
        editor.gesture =
            DrawGesture{new_annotation_object(Tool::PixelEraser, point, editor.working_style), false};
        ++editor.change_counter;
        return;
    }
    if (std::holds_alternative<ArrowSecondClickGesture>(editor.gesture) ||
        std::holds_alternative<PolylineGesture>(editor.gesture)) {
        press_point_gesture(editor, point, tolerance, shift);
        return;
    }
    // If the running gesture cannot be committed the press is dropped, and an open text edit is
    // left as it is.
    if (!editor_commit_gesture(editor)) return;
    editor_commit_text_edit(editor);
    // These tools draw over whatever lies below, so they return before the hit tests that would
    // grab an object.
    if (tool == Tool::Pen || tool == Tool::LocalFill) {
        editor_clear_selection(editor);
        if (!editor.area) {
            start_area_drag(editor, AreaDragMode::New, 0, pixel);
        } else {
            editor_begin_drawing(editor, point, shift);
        }
        return;
    }
    // Drawing needs an area, so without one the press drags it out first, whatever tool got this
    // far.
    if (!editor.area || tool == Tool::Crop) {
        editor_clear_selection(editor);
        if (!editor.area) {
            start_area_drag(editor, AreaDragMode::New, 0, pixel);
        } else {
            editor.gesture = area_selection::drag_from_edges(*editor.area, pixel, tolerance);
        }
        return;
    }
    if (tool == Tool::Eraser) {
        editor.gesture = EraseGesture{};
        // Running a move at once marks the objects under the press, so a single click erases too.
        editor_pointer_move(editor, to_point(pixel));
        return;
    }
    if (const auto rotation = editor_rotation_handle(editor, tolerance);
        rotation && distance(point, rotation->handle) <= tolerance) {
        const Point c = rotation->centre;
        editor_begin_selection_transform(
            editor, point,
            RotateTransform{std::atan2(point.y - c.y, point.x - c.x) * kRadiansToDegrees, c});
        return;
    }
    // For several objects, a corner of the common box scales them and a hit on the selection moves
    // them. A press elsewhere falls through and drops the multiple selection.
    if (editor_selection_ids(editor).size() > 1) {
        if (const auto box = editor_selection_bounds(editor)) {
            static constexpr std::uint8_t kCorners[] = {0, 2, 5, 7};
            if (const auto corner = handle_at_point(kCorners, *box, point, tolerance)) {
                editor_begin_move_selection(editor, point, TransformOrigin{*corner, *box});
                return;
            }
        }
        if (selection_hit(editor, point, tolerance)) {
            editor_begin_move_selection(editor, point, std::nullopt);
            return;
        }
    }
    editor.multi_selection.clear();
    // Read while editor.selected is still set; press_nothing_hit clears it before using this
    // style.
    const AnnotationStyle tool_style = editor_tool_style(editor);
    // The selected object is tried before the others, so it can be dragged even where another lies
    // over it. Its nodes and radius handles go before its body, which would otherwise swallow
    // presses on them.
    if (editor.selected) {
        const ObjectId id = *editor.selected;
        const AnnotationObject* object = editor_object_in_scope(editor, id)
                                             ? document_find_object(editor.document, id)
                                             : nullptr;
        if (object != nullptr) {
            if (const auto node = object_node_at(*object, point, tolerance)) {
                editor_begin_object_gesture(editor, id, point, ObjectHandleDrag{*node});
                ++editor.change_counter;
                return;
            }
            if (const auto radius =
                    radius_handle_at(editor_radius_handles(editor, tolerance), point, tolerance)) {
                editor_begin_object_gesture(editor, id, point,
                                            ObjectRadiusDrag{radius->corner, radius->position, std::nullopt});
                ++editor.change_counter;
                return;
            }
            if (annotation_hit_test(*object, point, tolerance, true)) {
                editor_begin_object_gesture(editor, id, point, ObjectMove{});
                ++editor.change_counter;
                return;
            }
        }
    }
    if (const DocumentEntry* hit = editor_object_at(editor, point, tolerance)) {
        editor_grab_object(editor, hit->id, point, std::nullopt);
        return;
    }
    press_nothing_hit(editor, point, shift, tool_style);
}

void editor_pointer_move(AnnotationEditor& editor, Point point) {
    // g refers into editor.gesture, so a handler that assigned a different gesture would leave it
    // dangling. With no gesture in progress nothing happens.
    std::visit(
        [&](auto& g) {
            using G = std::decay_t<decltype(g)>;
            if constexpr (std::is_same_v<G, AreaDragGesture>) {
                editor.area = area_selection::drag_area(g, round_to_pixel(point), editor.canvas);
            } else if constexpr (std::is_same_v<G, DrawGesture>) {
                if (g.straight && !g.object.points.empty()) {
                    const Point start = g.object.points.front();
                    const Point end = straight_stroke_end(start, point);
                    // A straight stroke is rebuilt as its start and one end rather than extended.
                    // An end that falls on the start is left out, so a stroke shorter than a pixel
                    // keeps a single point.
                    g.object.points.resize(1);
                    if (distance(start, end) > 0.01F) g.object.points.push_back(end);
                } else {
                    annotation_push_point(g.object, point);
                }
                ++editor.change_counter;
            } else if constexpr (std::is_same_v<G, ArrowSecondClickGesture>) {
                annotation_push_point(g.object, point);
                ++editor.change_counter;
            } else if constexpr (std::is_same_v<G, LassoGesture>) {
                move_lasso(editor, g, point);
            } else if constexpr (std::is_same_v<G, PolylineGesture>) {
                if (!g.object.points.empty()) g.object.points.back() = point;
                ++editor.change_counter;
            } else if constexpr (std::is_same_v<G, EraseGesture>) {
                move_erase(editor, g, point);
            } else if constexpr (std::is_same_v<G, TransformGesture>) {
                move_transform(editor, g, point);
            } else if constexpr (std::is_same_v<G, MarqueeGesture>) {
                g.current = point;
            } else if constexpr (std::is_same_v<G, TextBoxDragGesture>) {
                move_text_box(editor, g, point);
            } else if constexpr (std::is_same_v<G, ObjectGesture>) {
                move_object(editor, g, point);
            }
        },
        editor.gesture);
}

bool editor_pointer_up(AnnotationEditor& editor, Point point) {
    // The last position is applied first, so a release without any move before it still updates
    // the gesture.
    editor_pointer_move(editor, point);
    if (auto* object = std::get_if<ObjectGesture>(&editor.gesture)) {
        const auto* drag = std::get_if<ObjectHandleDrag>(&object->grip);
        // Handle 2 is the arrow's node besides its two ends. After a real drag of it, an arrow
        // that came out nearly flat is straightened before the commit.
        if (drag != nullptr && drag->handle == 2 && object->working.tool == Tool::Arrow &&
            distance(point, object->start) >= kDragSlop) {
            straighten_flat_arrow(object->working);
        }
    }
    if (auto* draw = std::get_if<DrawGesture>(&editor.gesture);
        draw != nullptr && draw->object.tool == Tool::Arrow) {
        const auto& p = draw->object.points;
        // Pressed at (10, 10) and released at (12, 11), the arrow is 2.2 long, under 4, so it
        // stays open and the next press sets its end. The negated test sends a NaN length the same
        // way.
        if (p.size() < 2 || !(distance(p[0], p[1]) >= kArrowClick)) {
            editor.gesture = ArrowSecondClickGesture{std::move(draw->object)};
            ++editor.change_counter;
            return true;
        }
    }
    if (std::holds_alternative<ArrowSecondClickGesture>(editor.gesture) ||
        std::holds_alternative<PolylineGesture>(editor.gesture)) {
        return true;
    }
    return editor_commit_gesture(editor);
}

Point editor_constrain_point_exact(const AnnotationEditor& editor, Point point, bool shift) {
    if (shift) return constrain_with_shift(editor, point);
    // A stroke begun straight stays constrained without shift, matching what editor_pointer_move
    // does to it.
    if (const auto* draw = std::get_if<DrawGesture>(&editor.gesture);
        draw != nullptr && draw->straight && !draw->object.points.empty()) {
        return straight_stroke_end(draw->object.points.front(), point);
    }
    return point;
}

PixelPoint editor_constrain_point(const AnnotationEditor& editor, Point point, bool shift) {
    // Rounding comes last, so the snapping works on the exact pointer position.
    return round_to_pixel(editor_constrain_point_exact(editor, point, shift));
}

// Gives the edges a press outside the area would drag, or 0 for none. Points inside belong to
// editor_area_edge_target, so the two never claim the same press.
std::uint8_t editor_area_resize_target(const AnnotationEditor& editor, PixelPoint point,
                                       float tolerance) {
    const Tool tool = editor.tool;
    if (tool != Tool::Edit && tool != Tool::Lasso && tool != Tool::SmartMosaic) return 0;
    if (!area_starter_ready(editor)) return 0;
    if (tool != Tool::Lasso && editor.lasso_result) return 0;
    // With the Lasso and SmartMosaic tools a selection rules out resizing; with Edit it does not.
    if (tool != Tool::Edit && !editor_selection_ids(editor).empty()) return 0;
    if (!canvas_holds(editor, point) || area_selection::contains(*editor.area, point)) return 0;
    // Edges within the tolerance come first; farther out, the side on which the point lies
    // decides.
    if (const std::uint8_t edges = area_selection::edges_at(*editor.area, point, tolerance))
        return edges;
    return area_selection::outside_edges(*editor.area, point);
}

void editor_begin_area_resize(AnnotationEditor& editor, PixelPoint point, std::uint8_t edges) {
    start_area_drag(editor, AreaDragMode::Edges, edges, point);
}

std::uint8_t editor_area_edge_target(const AnnotationEditor& editor, PixelPoint point,
                                     float tolerance) {
    if (!area_edge_ready(editor, point)) return 0;
    return area_selection::edges_at(*editor.area, point, tolerance);
}

void editor_begin_area_edge_drag(AnnotationEditor& editor, PixelPoint point, std::uint8_t edges) {
    // By delta, the edges move as far as the pointer does from the press, so an edge grabbed
    // slightly off its line does not jump to the pointer.
    start_area_drag(editor, AreaDragMode::EdgesByDelta, edges, point);
}

// Takes the points inside the area that editor_area_edge_target answers with 0, so a press there
// means either an edge or a move.
bool editor_area_move_target(const AnnotationEditor& editor, PixelPoint point, float tolerance) {
    return area_edge_ready(editor, point) &&
           area_selection::edges_at(*editor.area, point, tolerance) == 0;
}

void editor_begin_area_move(AnnotationEditor& editor, PixelPoint point) {
    start_area_drag(editor, AreaDragMode::Move, 0, point);
}

// The outline being drawn wins over the finished lasso result, and that over the document's crop
// mask. A result without points is passed over, and the caller gets a copy.
std::optional<std::vector<Point>> editor_lasso_outline(const AnnotationEditor& editor) {
    if (const auto* lasso = std::get_if<LassoGesture>(&editor.gesture)) return lasso->points;
    if (editor.lasso_result && editor.lasso_result->points) return *editor.lasso_result->points;
    if (editor.document.crop_mask && editor.document.crop_mask->points)
        return *editor.document.crop_mask->points;
    return std::nullopt;
}

} // namespace brivanta::annotation
