/*
 * Checks the operations that work on the current selection: node editing, deletion, toggling,
 * nudging, grouping and corner radii. A typical test inserts objects, whose ids count up from 1,
 * selects some by call or by assigning the selection fields, runs one operation and then reads the
 * document, the working style and the undo stack. While a gesture is running, nudges act on the
 * gesture's copies and not on the document. The radius tests pass a summary or panel taken
 * beforehand back into the edit, which is refused once the document has changed since.
 */
#include <gtest/gtest.h>

#include "annotation/editor/operations.hpp"
#include "annotation/editor/pointer.hpp"
#include "annotation/editor/radius_edit.hpp"
#include "annotation/editor/selection.hpp"
#include "annotation/editor/selection_ops.hpp"
#include "annotation/history.hpp"
#include "annotation/object_geometry.hpp"
#include "editor_fixture.hpp"

namespace brivanta::annotation {
namespace {

using namespace testing;

// Needs at least one point, since front() of an empty vector is undefined. The first point is read
// to create the object before the vector is moved into it.
AnnotationObject polyline_of(std::vector<Point> points, bool filled = false) {
    AnnotationStyle style;
    style.filled = filled;
    AnnotationObject object = new_annotation_object(Tool::Polyline, points.front(), style);
    object.points = std::move(points);
    return object;
}

TEST(EditorSelectionOps, NodesOfTheSelectedPolylineAreDeletedAndInserted) {
    AnnotationEditor editor = canvas_editor();
    editor_insert_object(editor, polyline_of({{100, 100}, {200, 100}, {200, 200}, {100, 200}}, true));
    editor_set_tool(editor, Tool::Edit);
    editor_select_in_scope(editor, 1);
    // Taken after the insertion, so later counts cover node edits alone.
    const std::size_t steps = editor.document.undo_stack.size();
    // A double click between two nodes inserts one there and selects it.
    ASSERT_TRUE(editor_pick_node(editor, {150, 101}, 6));
    EXPECT_EQ(editor.document.entries[0].object.points.size(), 5u);
    EXPECT_EQ(editor.document.entries[0].object.points[1], (Point{150, 100}));
    EXPECT_EQ(editor_has_selected_node(editor), std::optional<std::size_t>(1));
    EXPECT_EQ(editor.document.undo_stack.size(), steps + 1);
    // Deleting nodes down to three keeps the fill; down to two drops it, in the working style too.
    ASSERT_TRUE(editor_delete_node(editor));
    // Deleting needs a selected node, so each deletion is preceded by a pick. Picking on an
    // existing node selects it and inserts nothing: the count goes from 4 to 3 here.
    ASSERT_TRUE(editor_pick_node(editor, {100, 200}, 6));
    ASSERT_TRUE(editor_delete_node(editor));
    EXPECT_EQ(editor.document.entries[0].object.points.size(), 3u);
    EXPECT_TRUE(editor.document.entries[0].object.style.filled);
    ASSERT_TRUE(editor_pick_node(editor, {200, 200}, 6));
    ASSERT_TRUE(editor_delete_node(editor));
    EXPECT_EQ(editor.document.entries[0].object.points.size(), 2u);
    EXPECT_FALSE(editor.document.entries[0].object.style.filled);
    EXPECT_FALSE(editor.working_style.filled);
    ASSERT_TRUE(editor_pick_node(editor, {200, 100}, 6));
    EXPECT_FALSE(editor_delete_node(editor)); // two nodes stay
    // One insertion and three deletions. Picking existing nodes and the refused deletion add no
    // step.
    EXPECT_EQ(editor.document.undo_stack.size(), steps + 4);
}

TEST(EditorSelectionOps, DeletingIsOneStepAndOneCommandForOneObject) {
    AnnotationEditor editor = canvas_editor();
    for (int i = 0; i < 4; ++i)
        editor_insert_object(editor, rectangle_at(static_cast<float>(i) * 50));
    editor_set_tool(editor, Tool::Edit);
    // Both fields are set by hand: the list holds the whole selection and selected names one
    // member of it.
    editor.multi_selection = {1, 2, 3};
    editor.selected = 3;
    editor_delete_selection(editor);
    EXPECT_EQ(document_ids(editor), (std::vector<ObjectId>{4}));
    EXPECT_TRUE(editor_selection_ids(editor).empty());
    editor_undo(editor);
    // The three objects return below object 4, in their old stacking order, after a single undo.
    EXPECT_EQ(document_ids(editor), (std::vector<ObjectId>{1, 2, 3, 4}));
    editor_select_in_scope(editor, 4);
    editor_delete_selection(editor);
    EXPECT_TRUE(std::holds_alternative<RemoveCommand>(editor.document.undo_stack.back().kind));
}

TEST(EditorSelectionOps, ToggleAndSelectAllWorkOnWholeUnitsOfTheScope) {
    AnnotationEditor editor = canvas_editor();
    // Ids 1 and 2 form group 1, id 3 stands alone, and ids 4 and 5 form group 2. The objects are
    // 50 apart, so x 60, 110 and 160 hit ids 1, 2 and 3.
    add_grouped(editor, {{1}, {1}, {}, {2}, {2}});
    editor_set_tool(editor, Tool::Pen);
    // Changed so that the switch to Edit has something to save: the width must end up in the pen's
    // remembered style.
    editor.working_style.width = 9;
    editor_toggle_object_at(editor, {60, 20}, 6); // a member of group 1
    EXPECT_EQ(editor.tool, Tool::Edit);
    EXPECT_EQ(editor.tool_styles.at(Tool::Pen).width, 9.0F);
    EXPECT_EQ(editor_selection_ids(editor), (std::vector<ObjectId>{1, 2}));
    editor_toggle_object_at(editor, {160, 20}, 6);
    EXPECT_EQ(editor_selection_ids(editor), (std::vector<ObjectId>{1, 2, 3}));
    editor_toggle_object_at(editor, {110, 20}, 6); // the other member removes the whole group
    EXPECT_EQ(editor_selection_ids(editor), (std::vector<ObjectId>{3}));

    // Inside group 2 the scope is its members, so selecting everything leaves out ids 1 to 3. The
    // last member becomes the selected one.
    editor.group_path = {2};
    editor_select_all(editor);
    EXPECT_EQ(editor_selection_ids(editor), (std::vector<ObjectId>{4, 5}));
    EXPECT_EQ(editor.selected, std::optional<ObjectId>(5));
}

TEST(EditorSelectionOps, NudgesMoveWhatIsWorkedOnOneStepEach) {
    AnnotationEditor editor = canvas_editor();
    editor_insert_object(editor, rectangle_at(100));
    editor_set_tool(editor, Tool::Edit);
    editor_select_in_scope(editor, 1);
    editor_nudge_selection(editor, 1, 0);
    editor_nudge_selection(editor, 0, -10);
    EXPECT_EQ(annotation_bounds(editor.document.entries[0].object).x, 101.0F);
    EXPECT_EQ(annotation_bounds(editor.document.entries[0].object).y, 0.0F);
    // The insertion and two nudges: they do not merge, even in a row.
    EXPECT_EQ(editor.document.undo_stack.size(), 3u);
    // While drawing, the drawn object moves and the document stays.
    editor_set_tool(editor, Tool::Rectangle);
    editor.gesture = DrawGesture{box_object(Tool::Rectangle, {300, 300}, {350, 350}), false};
    editor_nudge_selection(editor, 5, 5);
    EXPECT_EQ(std::get<DrawGesture>(editor.gesture).object.points[0], (Point{305, 305}));
    EXPECT_EQ(editor.document.undo_stack.size(), 3u);
}

// During a running move the nudge shifts what the gesture shows, never the start state it
// measures from: the next pointer move rebuilds the copies from the untouched start.
TEST(EditorSelectionOps, NudgesDuringARunningMoveLeaveItsStartState) {
    AnnotationEditor editor = canvas_editor();
    editor_insert_object(editor, rectangle_at(100));
    editor_insert_object(editor, rectangle_at(200));
    editor_set_tool(editor, Tool::Edit);
    editor_select_all(editor);
    editor_begin_move_selection(editor, {120, 20}, std::nullopt);
    editor_pointer_move(editor, {127, 20});
    editor_nudge_selection(editor, 0, 5);
    // This reference points into the gesture and must not be used after the pointer is released,
    // since that ends the gesture.
    const auto& transform = std::get<TransformGesture>(editor.gesture);
    EXPECT_EQ(annotation_bounds(transform.start[0].second).x, 100.0F);
    EXPECT_EQ(annotation_bounds(transform.start[0].second).y, 10.0F);
    // The pointer moved 7 to the right of the press point, so 200 becomes 207; the nudge takes y
    // from 10 to 15.
    EXPECT_EQ(annotation_bounds(transform.copies[1].second).x, 207.0F);
    EXPECT_EQ(annotation_bounds(transform.copies[1].second).y, 15.0F);
    // The release is 5 right and 1 down from the press at (120, 20). Measured from the start state
    // this gives x 105 and y 11. If the nudge had reached the start state, y would be 16.
    editor_pointer_up(editor, {125, 21});
    EXPECT_EQ(annotation_bounds(editor.document.entries[0].object).x, 105.0F);
    EXPECT_EQ(annotation_bounds(editor.document.entries[1].object).y, 11.0F);

    // One object held by its own gesture: its working copy moves, its start object stays.
    editor_select_in_scope(editor, 1);
    editor_begin_object_gesture(editor, 1, {110, 20}, ObjectMove{});
    editor_nudge_selection(editor, -4, 0);
    const auto& single = std::get<ObjectGesture>(editor.gesture);
    // The first rectangle now starts at 105, so a nudge of -4 shows it at 101 while the start
    // object keeps 105.
    EXPECT_EQ(annotation_bounds(single.working).x, 101.0F);
    EXPECT_EQ(annotation_bounds(single.start_object).x, 105.0F);
}

TEST(EditorSelectionOps, FinishingAPendingGestureForAnOutsideAction) {
    AnnotationEditor editor = canvas_editor();
    EXPECT_EQ(editor_finish_pending_for_action(editor, true, false), PendingFinish::Nothing);
    editor.gesture = DrawGesture{box_object(Tool::Arrow, {0, 0}, {1, 1}), false};
    // The unfinished arrow is dropped: the gesture ends and the document stays empty.
    EXPECT_EQ(editor_finish_pending_for_action(editor, true, false), PendingFinish::Ended);
    EXPECT_TRUE(editor.document.entries.empty());
    editor.gesture = PolylineGesture{polyline_of({{10, 10}, {100, 10}, {100, 100}})};
    // Refusing must leave the polyline pending. The next call, with the last argument false, can
    // commit it because it is still there.
    EXPECT_EQ(editor_finish_pending_for_action(editor, true, true), PendingFinish::Refused);
    EXPECT_EQ(editor_finish_pending_for_action(editor, true, false), PendingFinish::PolylineCommitted);
    EXPECT_EQ(editor.document.entries.size(), 1u);
}

TEST(EditorSelection, GroupingChecksCountUnitsAndDepth) {
    AnnotationEditor editor = canvas_editor();
    add_grouped(editor, {{1}, {1}, {}});
    editor.tool = Tool::Edit;
    editor.multi_selection = {1, 2, 3};
    // Group 1 and the single object 3 are two units, so there is no common group to report, but
    // they can be put into a new one.
    EXPECT_FALSE(editor_selection_group(editor));
    EXPECT_TRUE(editor_can_group(editor));
    editor.multi_selection = {1, 2};
    // The two members are one unit, the whole of group 1: it can be dissolved, but grouping it
    // again is not offered.
    EXPECT_EQ(editor_selection_group(editor), std::optional<GroupId>(1));
    EXPECT_TRUE(editor_can_ungroup(editor));
    EXPECT_FALSE(editor_can_group(editor));

    AnnotationEditor deep = canvas_editor();
    GroupPath fifteen;
    for (GroupId g = 1; g <= 15; ++g)
        fifteen.push_back(g);
    add_grouped(deep, {fifteen, {}});
    deep.group_path = fifteen;
    deep.multi_selection = {1, 2};
    EXPECT_FALSE(editor_can_group(deep));
}

TEST(EditorSelection, SmartMosaicKeepsItsOwnEffectStyle) {
    AnnotationEditor editor = canvas_editor();
    editor_insert_object(editor, box_object(Tool::Mosaic, {10, 10}, {60, 60}));
    editor_select_in_scope(editor, 1);
    EXPECT_EQ(editor_effect_style(editor).tool, Tool::Mosaic);
    editor.tool = Tool::SmartMosaic;
    editor.smart_mosaic_effect = {Tool::Blur, {}};
    // The mosaic is still selected, but with the smart mosaic tool active the tool's own effect
    // takes precedence over the object's.
    EXPECT_EQ(editor_effect_style(editor).tool, Tool::Blur);
}

TEST(EditorRadiusEdit, SummariesAndAppliedValuesFollowTheSelection) {
    AnnotationEditor editor = canvas_editor();
    editor_insert_object(editor, rectangle_at(100, 8));
    editor_insert_object(editor, rectangle_at(200, 60));
    editor.tool = Tool::Edit;
    editor_select_in_scope(editor, 1);
    RadiusSummary one = editor_selection_style_summary(editor);
    EXPECT_EQ(one.value, 8.0F);
    // The upper limit is 50 for the first rectangle. Adding the second raises it to 60, the radius
    // that rectangle already has, so an existing value is not out of range.
    EXPECT_EQ(one.maximum, 50.0F);
    EXPECT_FALSE(one.mixed);
    // A value of false means the call was valid but changed nothing; an error means it was
    // refused.
    EXPECT_EQ(editor_set_adjustable_radius(editor, one, 8).value(), false);

    editor.multi_selection = {1, 2};
    editor.selected = 1;
    const RadiusSummary two = editor_selection_style_summary(editor);
    // With several objects the value shown is that of the selected one, here 8, and mixed tells
    // that the others differ.
    EXPECT_EQ(two.value, 8.0F);
    EXPECT_EQ(two.maximum, 60.0F);
    EXPECT_TRUE(two.mixed);
    EXPECT_FALSE(editor_set_adjustable_radius(editor, two, 61).has_value()); // out of range
    const std::size_t steps = editor.document.undo_stack.size();
    // Negative zero is accepted as zero and not rejected as below the range. Both rectangles
    // change in one step.
    EXPECT_EQ(editor_set_adjustable_radius(editor, two, -0.0F).value(), true);
    EXPECT_EQ(editor.document.entries[1].object.style.radius, 0.0F);
    EXPECT_EQ(editor.document.undo_stack.size(), steps + 1);
    // The snapshot is stale once the document moved on.
    editor_undo(editor);
    // The summary still describes the same two ids, but the edit and its undo came after it was
    // taken. It is refused with a message rather than applied.
    const auto stale = editor_set_adjustable_radius(editor, two, 5);
    ASSERT_FALSE(stale.has_value());
    EXPECT_EQ(stale.error().message().zh, "对象或选择已经改变，请重新打开圆角参数");
}

TEST(EditorRadiusEdit, UnsupportedSelectionsAndToolStyles) {
    AnnotationEditor editor = canvas_editor();
    editor_insert_object(editor, box_object(Tool::Pen, {10, 10}, {60, 60}));
    editor_select_in_scope(editor, 1);
    const auto refused = editor_set_adjustable_radius(editor, editor_selection_style_summary(editor), 3);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message().en, "The selected object doesn't support corner radius");

    AnnotationEditor tool_only = canvas_editor();
    editor_set_tool(tool_only, Tool::Mosaic);
    // With nothing selected the radius goes to the tool's working style, and for a mosaic it lands
    // in effect_radius rather than radius.
    EXPECT_EQ(editor_set_adjustable_radius(tool_only, editor_selection_style_summary(tool_only), 12).value(),
              true);
    EXPECT_EQ(tool_only.working_style.effect_radius, 12.0F);
}

TEST(EditorRadiusEdit, CornerPanelsEditRectanglesOnly) {
    AnnotationEditor editor = canvas_editor();
    AnnotationStyle corners;
    corners.radius = 4;
    // One corner differs from the common radius of 4, so the summary is mixed even though a single
    // object is selected.
    corners.rectangle_radii = std::array<float, 4>{4, 4, 4, 9};
    editor_insert_object(editor, box_object(Tool::Rectangle, {10, 10}, {110, 110}, corners));
    editor_insert_object(editor, box_object(Tool::Ellipse, {200, 10}, {300, 110}));
    editor.tool = Tool::Edit;
    editor_select_in_scope(editor, 1);
    EXPECT_TRUE(editor_selection_style_summary(editor).mixed);
    const auto panel = editor_corner_radius_panel(editor);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->corners, (std::array<float, 4>{4, 4, 4, 9}));
    EXPECT_EQ(panel->linked, CornerLinkState::Unlinked);
    CornerRadiusEdit edit;
    // Just the second corner is filled in. Corners left unset keep their values, so 4, 4, 4, 9
    // becomes 4, 12, 4, 9.
    edit.corners[1] = 12.0F;
    EXPECT_EQ(editor_apply_corner_radii(editor, *panel, edit).value(), true);
    EXPECT_EQ(editor.document.entries[0].object.style.rectangle_radii, (std::array<float, 4>{4, 12, 4, 9}));
    EXPECT_EQ(editor.working_style.rectangle_radii, (std::array<float, 4>{4, 12, 4, 9}));

    editor_select_in_scope(editor, 2);
    // The ellipse has no corners to edit, so no panel is offered for it.
    EXPECT_FALSE(editor_corner_radius_panel(editor));
}

} // namespace
} // namespace brivanta::annotation
