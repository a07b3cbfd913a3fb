/*
 * Plays whole pointer gestures against the editor, as a host window would, and checks the
 * resulting document, area, selection and history. Most tests go through drag or click, which send
 * a press, two moves and a release, with the points passed through the Shift constraint first.
 * Others call the pointer functions directly to look at a gesture while it is still running. The
 * object ids written out in the tests rely on a new document numbering its objects from 1 in
 * insertion order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "annotation/editor/operations.hpp"
#include "annotation/editor/pointer.hpp"
#include "annotation/editor/selection_ops.hpp"
#include "annotation/history.hpp"
#include "annotation/object_geometry.hpp"
#include "editor_fixture.hpp"
#include "support/offscreen_qt.hpp"

namespace brivanta::annotation {
namespace {

using namespace testing;

// Reach of a press around edges and handles. Several positions below depend on it: the area's left
// edge lies at x 10, so presses at x 5 and 6 are still within its band.
constexpr float kTolerance = 6.0F;

// What a host does for one drag: every point through the Shift constraint first.
void drag(AnnotationEditor& editor, Point from, Point to, bool shift = false) {
    // The constraint takes the editor as well as the point, so it is worked out anew before each
    // event instead of once for the whole drag.
    editor_pointer_down(editor, editor_constrain_point_exact(editor, from, shift), kTolerance, shift);
    // The halfway stop gives the gesture an intermediate state; the final position has to win over
    // it.
    const Point middle{(from.x + to.x) / 2, (from.y + to.y) / 2};
    editor_pointer_move(editor, editor_constrain_point_exact(editor, middle, shift));
    editor_pointer_move(editor, editor_constrain_point_exact(editor, to, shift));
    editor_pointer_up(editor, editor_constrain_point_exact(editor, to, shift));
}

// A click still sends its two moves, both without any distance, so the editor must not take a move
// event alone as a drag.
void click(AnnotationEditor& editor, Point at) { drag(editor, at, at); }

TEST(EditorPointer, EachDrawnGestureIsOneUndoStepAndTinyShapesVanish) {
    // `objects` serves as the expected number of entries and of undo steps, since a kept shape is
    // one step and a dropped one leaves no trace in the history.
    struct Case {
        Tool tool;
        Point to;
        std::size_t objects;
    };
    const Case cases[] = {
        {Tool::Rectangle, {150, 120}, 1},
        {Tool::Ellipse, {150, 120}, 1},
        {Tool::Rectangle, {103, 150}, 0}, // 3 px wide: dropped
        {Tool::Pen, {100, 100}, 1},       // a dot is kept
        {Tool::Arrow, {180, 40}, 1},
    };
    for (const Case& c : cases) {
        AnnotationEditor editor = editor_with_tool(c.tool);
        drag(editor, {100, 100}, c.to);
        SCOPED_TRACE(static_cast<int>(c.tool));
        EXPECT_EQ(editor.document.entries.size(), c.objects);
        EXPECT_EQ(editor.document.undo_stack.size(), c.objects);
        EXPECT_TRUE(std::holds_alternative<std::monostate>(editor.gesture));
        // A dropped shape left nothing to undo, so the row ends here.
        if (c.objects == 0) continue;
        editor_undo(editor);
        EXPECT_TRUE(editor.document.entries.empty());
    }
}

TEST(EditorPointer, AClickedArrowWaitsForItsEndAndAPressOnAnotherArrowGrabsIt) {
    AnnotationEditor editor = editor_with_tool(Tool::Arrow);
    // Press and release on one spot fix the arrow's start. The document stays empty until the
    // second click supplies the end, and both clicks together make one step.
    click(editor, {50, 50});
    ASSERT_TRUE(std::holds_alternative<ArrowSecondClickGesture>(editor.gesture));
    EXPECT_TRUE(editor.document.entries.empty());
    click(editor, {150, 90});
    ASSERT_EQ(editor.document.entries.size(), 1u);
    EXPECT_EQ(editor.document.undo_stack.size(), 1u);
    const auto& points = editor.document.entries[0].object.points;
    EXPECT_EQ(points[0], (Point{50, 50}));
    EXPECT_EQ(points[1], (Point{150, 90}));

    // A new arrow waits; a press on the existing arrow's shaft drops it and moves the old one.
    click(editor, {300, 200});
    ASSERT_TRUE(std::holds_alternative<ArrowSecondClickGesture>(editor.gesture));
    // (75, 60) lies on the shaft: from (50, 50) the arrow climbs 40 over 100, so 25 along it is 10
    // down. The drag of (10, 20) then takes the start to (60, 70).
    drag(editor, {75, 60}, {85, 80});
    ASSERT_EQ(editor.document.entries.size(), 1u);
    EXPECT_EQ(editor.document.entries[0].object.points[0], (Point{60, 70}));
    // Drawing the arrow and moving it. The arrow that was waiting for its end adds no step.
    EXPECT_EQ(editor.document.undo_stack.size(), 2u);
}

TEST(EditorPointer, ShiftMakesPenLinesStraightAndShapesSquare) {
    AnnotationEditor pen = editor_with_tool(Tool::Pen);
    drag(pen, {10, 10}, {60, 31}, true);
    ASSERT_EQ(pen.document.entries.size(), 1u);
    const auto& line = pen.document.entries[0].object.points;
    // The moves do not pile up points while Shift is held; the line keeps its start and its
    // current end.
    ASSERT_EQ(line.size(), 2u);
    // atan2(21, 50) is 22.8°, which rounds to one 22.5° step; |(50, 21)| = 54.2 truncates to 54.
    const double step = 22.5 * 3.14159265358979 / 180.0;
    EXPECT_NEAR(line[1].x, 10 + 54 * std::cos(step), 1e-3);
    EXPECT_NEAR(line[1].y, 10 + 54 * std::sin(step), 1e-3);
    editor_undo(pen);
    EXPECT_TRUE(pen.document.entries.empty());
    EXPECT_TRUE(pen.document.undo_stack.empty());

    AnnotationEditor box = editor_with_tool(Tool::Rectangle);
    // The drag covers 60 by 30 and the longer side decides, so the result is 60 by 60.
    drag(box, {100, 100}, {160, 130}, true);
    ASSERT_EQ(box.document.entries.size(), 1u);
    const Rect b = annotation_bounds(box.document.entries[0].object);
    EXPECT_EQ(b.width, 60.0F);
    EXPECT_EQ(b.height, 60.0F);

    // Up and to the left the square keeps the drag's signs.
    AnnotationEditor left = editor_with_tool(Tool::Ellipse);
    // The drag covers -50 by -10. Both sides become 50 with their signs kept, so the far corner is
    // (150, 150).
    drag(left, {200, 200}, {150, 190}, true);
    const Rect l = annotation_bounds(left.document.entries.at(0).object);
    EXPECT_EQ(l, (Rect{150, 150, 50, 50}));
}

TEST(EditorPointer, CropDragsResizeFlipAndJumpToTheClickedSide) {
    struct Case {
        Point from;
        Point to;
        EditorRect expected;
    };
    // The fixture's area is (10, 10, 400, 300) on an 800 × 600 canvas.
    const Case cases[] = {
        {{10, 10}, {500, 400}, {410, 310, 90, 90}},  // top-left past bottom-right flips
        {{200, 150}, {230, 170}, {40, 30, 400, 300}}, // inside: moved
        {{600, 500}, {600, 500}, {10, 10, 590, 490}}, // a click beyond the corner pulls two sides
        {{5, 100}, {5, 100}, {5, 10, 405, 300}},      // left of the area, within the band
    };
    // In the first row the corner at (410, 310) stays fixed and the pointer passes it by 90 each
    // way. The second shifts the area by (30, 20). The click at (600, 500) stretches it to 600 -
    // 10 by 500 - 10, and the one at x 5 moves the left edge out by 5 with the right edge kept at
    // 410.
    for (const Case& c : cases) {
        AnnotationEditor editor = canvas_editor();
        drag(editor, c.from, c.to);
        EXPECT_EQ(editor.area, std::optional<EditorRect>(c.expected))
            << c.from.x << "," << c.from.y;
        // Changes of the area are not part of the undo history.
        EXPECT_TRUE(editor.document.undo_stack.empty());
    }
}

TEST(EditorPointer, AGroupMemberMovesItsWholeGroupAsOneStep) {
    AnnotationEditor editor = canvas_editor();
    // Three objects: the first two in group 1, the third in no group.
    add_grouped(editor, {{1}, {1}, {}});
    editor_set_tool(editor, Tool::Edit);
    const Rect before0 = annotation_bounds(editor.document.entries[0].object);
    const Rect before1 = annotation_bounds(editor.document.entries[1].object);
    drag(editor, {60, 20}, {80, 50});
    // Pressing one member selects the whole group, and that selection is still there after the
    // release.
    EXPECT_EQ(editor_selection_ids(editor), (std::vector<ObjectId>{1, 2}));
    const Rect after0 = annotation_bounds(editor.document.entries[0].object);
    const Rect after1 = annotation_bounds(editor.document.entries[1].object);
    EXPECT_EQ(after0.x - before0.x, 20.0F);
    EXPECT_EQ(after1.x - before1.x, 20.0F);
    EXPECT_EQ(after1.y - before1.y, 30.0F);
    // The object outside the group must not move along.
    EXPECT_EQ(annotation_bounds(editor.document.entries[2].object),
              annotation_bounds(rectangle_at(150)));
    // The fixture's objects are not in the history, so this one step is the move of both members.
    EXPECT_EQ(editor.document.undo_stack.size(), 1u);
    editor_undo(editor);
    EXPECT_EQ(annotation_bounds(editor.document.entries[0].object), before0);
}

TEST(EditorPointer, ASmallDragLeavesASelectedObjectWhereItWas) {
    AnnotationEditor editor = canvas_editor();
    editor_insert_object(editor, rectangle_at(100));
    editor_set_tool(editor, Tool::Edit);
    editor_select_in_scope(editor, 1);
    // Taken as a baseline because the insert above is already a step.
    const std::size_t steps = editor.document.undo_stack.size();
    // A shift of 2 px each way is taken as an unsteady click: no movement and no step.
    drag(editor, {120, 25}, {122, 27});
    EXPECT_EQ(annotation_bounds(editor.document.entries[0].object), annotation_bounds(rectangle_at(100)));
    EXPECT_EQ(editor.document.undo_stack.size(), steps);
    // Once the drag is long enough, the object follows by the full distance, from x 100 to 110.
    // The slack is not subtracted.
    drag(editor, {120, 25}, {130, 45});
    EXPECT_EQ(annotation_bounds(editor.document.entries[0].object).x, 110.0F);
    EXPECT_EQ(editor.document.undo_stack.size(), steps + 1);
}

TEST(EditorPointer, SerialMarkersCountEveryMarkerOfTheDocument) {
    AnnotationEditor editor = editor_with_tool(Tool::Serial);
    click(editor, {50, 50});
    ASSERT_EQ(editor.document.entries.size(), 1u);
    EXPECT_EQ(editor.document.entries[0].object.text, "1");
    // Markers inside a group count as well.
    AnnotationObject grouped = new_annotation_object(Tool::Serial, {300, 300}, {});
    grouped.text = "9";
    // Added past the history, so the id and group clocks are moved forward by hand; otherwise ids
    // given out later could collide with this entry.
    editor.document.entries.push_back({GroupId{5}, grouped, {}, ++editor.document.id_clock});
    editor.document.group_clock = 5;
    click(editor, {100, 200});
    click(editor, {150, 250});
    // The next number is the count of markers plus one. With the first marker, the grouped one and
    // the click before, this is the fourth; going by the highest text, 9, would give 10.
    EXPECT_EQ(editor.document.entries.back().object.text, "4");
    EXPECT_EQ(editor.selected, std::optional<ObjectId>(editor.document.entries.back().id));
}

TEST(EditorPointer, RotationSnapsToFifteenDegreesFromItsStartWithShift) {
    AnnotationEditor editor = canvas_editor();
    editor_insert_object(editor, box_object(Tool::Rectangle, {100, 100}, {200, 160}));
    editor_set_tool(editor, Tool::Edit);
    editor_select_in_scope(editor, 1);
    const auto handle = editor_rotation_handle(editor, kTolerance);
    ASSERT_TRUE(handle);
    // Above the centre (150, 130) by 4 × tolerance + 30.
    EXPECT_EQ(handle->handle, (Point{150, 76}));
    // The handle is 54 above the centre, so the press sets straight up as the direction the turn
    // is measured from.
    editor_pointer_down(editor, handle->handle, kTolerance, true);
    // 20° from the start direction (straight up) snaps to 15°.
    const double a = (-90.0 + 20.0) * 3.14159265358979 / 180.0;
    // The pointer is 80 from the centre here instead of 54. The angle alone should count, not the
    // distance.
    const Point turned{static_cast<float>(150 + 80 * std::cos(a)), static_cast<float>(130 + 80 * std::sin(a))};
    // The release takes no Shift flag, so the point is constrained beforehand, as drag does. No
    // move is sent, which means the release must apply the new angle by itself.
    const Point constrained = editor_constrain_point_exact(editor, turned, true);
    editor_pointer_up(editor, constrained);
    EXPECT_NEAR(editor.document.entries[0].object.rotation, 15.0F, 1e-3);
}

TEST(EditorPointer, MarqueeSelectsWhatItTouchesButNeverWatermarks) {
    AnnotationEditor editor = canvas_editor();
    editor_insert_object(editor, box_object(Tool::Rectangle, {100, 100}, {150, 150}));
    editor_insert_object(editor, box_object(Tool::Rectangle, {300, 300}, {350, 350}));
    editor_insert_object(editor, box_object(Tool::Watermark, {30, 30}, {60, 60}));
    editor_set_tool(editor, Tool::Edit);
    // The marquee ends at x 100, exactly on the first box's left edge, and contact is enough. The
    // watermark lies wholly inside and is still left out; the second box is out of reach.
    drag(editor, {20, 20}, {100, 200}); // touches the first box's left edge only
    EXPECT_EQ(editor_selection_ids(editor), (std::vector<ObjectId>{1}));
}

TEST(EditorPointer, OneEraserDragErasesSeveralObjectsInOneStep) {
    AnnotationEditor editor = canvas_editor();
    editor_insert_object(editor, box_object(Tool::Rectangle, {100, 100}, {150, 150}));
    editor_insert_object(editor, box_object(Tool::Rectangle, {200, 100}, {250, 150}));
    editor_insert_object(editor, box_object(Tool::Rectangle, {100, 300}, {150, 350}));
    editor_set_tool(editor, Tool::Eraser);
    // The stroke starts in the first box and ends in the second, with its halfway stop at x 175 in
    // the gap between them. The third box is 180 lower and survives.
    drag(editor, {120, 120}, {230, 120});
    EXPECT_EQ(document_ids(editor), (std::vector<ObjectId>{3}));
    // A single undo brings both back, in their old places in the order.
    editor_undo(editor);
    EXPECT_EQ(document_ids(editor), (std::vector<ObjectId>{1, 2, 3}));
}

TEST(EditorPointer, PolylinesGrowPressByPressAndBackspaceTakesTheLastNode) {
    AnnotationEditor editor = editor_with_tool(Tool::Polyline);
    click(editor, {100, 100});
    click(editor, {200, 100});
    click(editor, {201, 100}); // under 2 px from the last node: no node
    click(editor, {200, 200});
    // Points into the variant inside editor.gesture, so it holds good only while the polyline is
    // the running gesture. It is not used again after the pick below commits the line.
    auto* polyline = std::get_if<PolylineGesture>(&editor.gesture);
    ASSERT_NE(polyline, nullptr);
    // Three fixed nodes and the floating one.
    EXPECT_EQ(polyline->object.points.size(), 4u);
    // Takes away the node at (200, 200) and keeps the floating one: two fixed nodes and one
    // floating make three points.
    EXPECT_TRUE(editor_delete_node(editor));
    EXPECT_EQ(polyline->object.points.size(), 3u);
    // Picking at (200, 200) finishes the line there. That position becomes the last node, and no
    // floating point is left over in the stored object.
    EXPECT_TRUE(editor_pick_node(editor, {200, 200}, kTolerance));
    ASSERT_EQ(editor.document.entries.size(), 1u);
    EXPECT_EQ(editor.document.entries[0].object.points,
              (std::vector<Point>{{100, 100}, {200, 100}, {200, 200}}));
    // The presses and the deleted node were part of the running gesture, so the finished line is a
    // single step.
    EXPECT_EQ(editor.document.undo_stack.size(), 1u);
}

TEST(EditorPointer, ATextPressOpensABoxAtItsNaturalWidth) {
    brivanta::testing::start_offscreen_qt(); // text boxes are measured with the text engine
    struct Case {
        bool background;
        float left;
        float width;
    };
    // Without a background the empty box starts at the press and is 1 wide. With one it gains 4 on
    // either side: 100 - 4 = 96 and 1 + 2 × 4 = 9.
    for (const Case c : {Case{false, 100, 1}, Case{true, 96, 9}}) {
        AnnotationEditor editor = editor_with_tool(Tool::Text);
        editor.working_style.text.background = c.background;
        // No release follows, so the text edit and the drag that sizes its box are both still open
        // for the checks below.
        editor_pointer_down(editor, {100, 200}, kTolerance);
        ASSERT_TRUE(editor.text_edit);
        ASSERT_TRUE(std::holds_alternative<TextBoxDragGesture>(editor.gesture));
        const Rect box = annotation_bounds(editor.text_edit->object);
        EXPECT_EQ(box.x, c.left);
        EXPECT_EQ(box.width, c.width);
        // The box is centred vertically on the press. Its height comes from measured text, hence
        // the half pixel of leeway.
        EXPECT_NEAR(box.y + box.height / 2, 200.0F, 0.5F);
        // Dragging sideways sets the width and stops following the text.
        editor_pointer_move(editor, {180, 200});
        // From the press at 100 to 180, the same with and without a background.
        EXPECT_EQ(annotation_bounds(editor.text_edit->object).width, 80.0F);
        EXPECT_FALSE(editor.auto_width);
    }
}

TEST(EditorPointer, ARadiusHandleDragGrowsTheRadiusUpToItsCap) {
    AnnotationEditor editor = canvas_editor();
    editor_insert_object(editor, box_object(Tool::Rectangle, {100, 100}, {300, 220}));
    editor_set_tool(editor, Tool::Edit);
    editor_select_in_scope(editor, 1);
    const auto handles = editor_radius_handles(editor, kTolerance);
    ASSERT_EQ(handles.size(), 4u);
    // The handle's position is asked from the editor rather than written out, so the drag starts
    // on it wherever the editor places it.
    const Point h = handles[0].position;
    drag(editor, h, {h.x + 100, h.y + 100});
    // The pointer travels 100 each way, but the radius stops at 50. Half the short side would be
    // 60, so the box itself is not what limits it here.
    EXPECT_EQ(editor.document.entries[0].object.style.radius, 50.0F);
    EXPECT_EQ(editor.working_style.radius, 50.0F);
    // The new radius is also stored for the rectangle tool although the current tool is Edit.
    EXPECT_EQ(editor.tool_styles.at(Tool::Rectangle).radius, 50.0F);
    // The insert and the radius change.
    EXPECT_EQ(editor.document.undo_stack.size(), 2u);
}

TEST(EditorPointer, LassoFollowsThePointerInsideTheAreaAndBuildsAMask) {
    AnnotationEditor editor = editor_with_tool(Tool::Lasso);
    editor_pointer_down(editor, {50, 50}, kTolerance);
    editor_pointer_move(editor, {50.2F, 50});       // closer than 0.5 px: skipped
    editor_pointer_move(editor, {900, 50});         // clamped to the area's right edge
    editor_pointer_move(editor, {200, 250});
    // Read while the button is still down. The area spans x 10 to 410, which is why the move to x
    // 900 shows up as 410.
    const auto outline = editor_lasso_outline(editor);
    ASSERT_TRUE(outline);
    EXPECT_EQ(*outline, (std::vector<Point>{{50, 50}, {410, 50}, {200, 250}}));
    // The release turns the outline into a mask held in lasso_result. Nothing is applied to the
    // document yet, so the history stays empty.
    editor_pointer_up(editor, {200, 250});
    EXPECT_TRUE(editor.lasso_result);
    EXPECT_TRUE(editor.document.undo_stack.empty());
}

TEST(EditorPointer, AreaStartersNeedTheirToolAndPlace) {
    AnnotationEditor editor = editor_with_tool(Tool::Edit);
    // Outside the area, within the band of its left edge.
    EXPECT_EQ(editor_area_resize_target(editor, {6, 100}, kTolerance), kAreaEdgeLeft);
    // Well inside the area there is no edge to resize, and the result is zero, meaning no edge
    // flags. The same spot is accepted for moving the area further down.
    EXPECT_EQ(editor_area_resize_target(editor, {100, 100}, kTolerance), 0);
    // (12, 12) is 2 px inside both edges of the corner, so both flags come back combined.
    EXPECT_EQ(editor_area_edge_target(editor, {12, 12}, kTolerance), kAreaEdgeLeft | kAreaEdgeTop);
    EXPECT_TRUE(editor_area_move_target(editor, {100, 100}, kTolerance));
    editor_begin_area_edge_drag(editor, {12, 12}, kAreaEdgeLeft | kAreaEdgeTop);
    // The edges move by the pointer's travel of (10, 30) and do not jump to the pointer: left goes
    // from 10 to 20 and top from 10 to 40, and the size shrinks to 390 by 270.
    editor_pointer_move(editor, {22, 42});
    EXPECT_EQ(editor.area, (std::optional<EditorRect>{EditorRect{20, 40, 390, 270}}));
    editor_pointer_up(editor, {22, 42});

    editor_insert_object(editor, rectangle_at(100));
    EXPECT_EQ(editor_area_edge_target(editor, {12, 12}, kTolerance), 0); // not on a drawn document
    AnnotationEditor pen = editor_with_tool(Tool::Pen);
    // The same point gave the left edge with the Edit tool; with the pen a press there is left to
    // drawing.
    EXPECT_EQ(editor_area_resize_target(pen, {6, 100}, kTolerance), 0);
}

} // namespace
} // namespace brivanta::annotation
