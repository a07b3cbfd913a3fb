/*
 * Checks the editor's operations on plain AnnotationEditor values, without pointer events. Most
 * tests write a gesture, selection, text edit or mask straight into the editor's fields, call an
 * operation such as a tool switch, commit or undo, and read back the document, its history and the
 * working style. Setup inserts go through editor_insert_object, which records an undo step, so the
 * expected undo counts include them. The last tests apply style edits to single objects and
 * styles, with no editor at all.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "annotation/editor/commit.hpp"
#include "annotation/editor/operations.hpp"
#include "annotation/editor/style_application.hpp"
#include "annotation/object_geometry.hpp"
#include "annotation/history.hpp"
#include "editor_fixture.hpp"

namespace brivanta::annotation {
namespace {

using namespace testing;

// A right triangle with both legs 50 long on the axes. The builder's result is dereferenced
// directly, so the outline must stay one that yields a mask.
LassoMask triangle_mask() {
    return *annotation::build_lasso_mask(std::vector<Point>{{0, 0}, {50, 0}, {0, 50}});
}

TEST(EditorOperations, ToolsStartWithTheirDefaultStyles) {
    // One row holds the working style expected right after the first switch to a tool. The blend
    // is checked for tools other than highlighters too, where it is Alpha.
    struct Case {
        Tool tool;
        std::uint32_t color;
        float width;
        float opacity;
        HighlighterBlend blend;
    };
    const Case cases[] = {
        {Tool::Highlighter, 0xFFD43B, 24, 1.0F, HighlighterBlend::Multiply},
        {Tool::HighlighterRect, 0xFFD43B, 24, 1.0F, HighlighterBlend::Multiply},
        {Tool::Watermark, 0xFF4B5C, 24, 0.35F, HighlighterBlend::Alpha},
        {Tool::MosaicBrush, 0xFF4B5C, 48, 1.0F, HighlighterBlend::Alpha},
        {Tool::LocalFill, 0xFF4B5C, 10, 1.0F, HighlighterBlend::Alpha},
        {Tool::Spotlight, 0xFFFFFF, 2, 0.5F, HighlighterBlend::Alpha},
        {Tool::PixelEraser, 0xFF4B5C, 16, 1.0F, HighlighterBlend::Alpha},
        {Tool::Rectangle, 0xFF4B5C, 4, 1.0F, HighlighterBlend::Alpha},
    };
    for (const Case& c : cases) {
        // A fresh editor per row keeps the styles remembered for earlier tools out of the result,
        // so the values read are the tool's own defaults.
        AnnotationEditor editor = canvas_editor();
        editor_set_tool(editor, c.tool);
        EXPECT_EQ(editor.tool, c.tool);
        // The tool is streamed as a number because the loop shares these lines between rows; it
        // tells which row failed.
        EXPECT_EQ(editor.working_style.color, c.color) << static_cast<int>(c.tool);
        EXPECT_EQ(editor.working_style.width, c.width) << static_cast<int>(c.tool);
        EXPECT_EQ(editor.working_style.opacity, c.opacity) << static_cast<int>(c.tool);
        EXPECT_EQ(editor.working_style.highlighter_blend, c.blend) << static_cast<int>(c.tool);
    }
}

// What a tool switch does with a pending gesture depends on the gesture: a pen stroke is
// committed, an arrow is dropped, and a local fill refuses the switch.
TEST(EditorOperations, SwitchingToolsRemembersStylesAndSettlesPendingWork) {
    AnnotationEditor editor = canvas_editor();
    editor_set_tool(editor, Tool::Pen);
    // Written to the working style alone. The switch to Arrow has to file it under Pen in
    // tool_styles, and the later switch back has to load it again.
    editor.working_style.width = 9;
    AnnotationObject stroke = new_annotation_object(Tool::Pen, {10, 10}, editor.working_style);
    annotation_push_point(stroke, {60, 60});
    editor.gesture = DrawGesture{stroke};
    editor_set_tool(editor, Tool::Arrow);
    EXPECT_EQ(editor.document.entries.size(), 1u); // the stroke was committed
    EXPECT_EQ(editor.tool_styles.at(Tool::Pen).width, 9.0F);

    // The arrow spans 80 by 80, so it is large enough to be kept by size; its loss comes from the
    // tool switch.
    editor.gesture = DrawGesture{box_object(Tool::Arrow, {10, 10}, {90, 90})};
    editor_set_tool(editor, Tool::Pen);
    EXPECT_EQ(editor.document.entries.size(), 1u); // the arrow was dropped
    EXPECT_EQ(editor.working_style.width, 9.0F);

    // A local fill still being computed keeps the tool.
    editor.gesture = DrawGesture{box_object(Tool::LocalFill, {10, 10}, {30, 30})};
    // The tool is still Pen from the switch before, so a refused switch shows as an unchanged tool
    // rather than as an error.
    editor_set_tool(editor, Tool::Rectangle);
    EXPECT_EQ(editor.tool, Tool::Pen);
}

// Follows a block size of 33 from a focused brush object into both the smart mosaic effect and the
// working style. The tool is mapped on the way: BlurBrush becomes Blur.
TEST(EditorOperations, SmartMosaicTakesTheFocusedBrushEffect) {
    AnnotationEditor editor = canvas_editor();
    AnnotationStyle style;
    style.block_size = 33;
    AnnotationObject brush = new_annotation_object(Tool::BlurBrush, {10, 10}, style);
    annotation_push_point(brush, {50, 50});
    const ObjectId id = editor_insert_object(editor, brush);
    // Tool and selection are set directly so that the brush is the focused object at the moment of
    // the switch; the switch reads it first and then clears the selection.
    editor.tool = Tool::Edit;
    editor.selected = id;
    editor_set_tool(editor, Tool::SmartMosaic);
    EXPECT_EQ(editor.smart_mosaic_effect.tool, Tool::Blur);
    EXPECT_EQ(editor.smart_mosaic_effect.style.block_size, 33u);
    EXPECT_EQ(editor.working_style.block_size, 33u);
    EXPECT_FALSE(editor.selected.has_value());
}

// Ending a gesture rolls back what it touched, and the return value tells whether there was a
// gesture to end.
TEST(EditorOperations, EndingGesturesAbandonsThem) {
    AnnotationEditor editor = canvas_editor();
    EXPECT_FALSE(editor_end_gesture(editor));

    editor.tool = Tool::Rectangle;
    // Kept as the reference for the comparison below: the radius of 30 belongs to the drawn object
    // alone and must not leak into the working style when the drawing is abandoned.
    const AnnotationStyle before = editor.working_style;
    AnnotationStyle wide = before;
    wide.radius = 30;
    editor.gesture = DrawGesture{box_object(Tool::Rectangle, {10, 10}, {90, 90}, wide)};
    EXPECT_TRUE(editor_end_gesture(editor));
    EXPECT_TRUE(editor.document.entries.empty());
    EXPECT_TRUE(annotation_style_equals(editor.working_style, before));

    // Moving an existing rectangle: Esc puts its radii as they were at the press into the style.
    AnnotationObject rounded = rectangle_at(100);
    // Four different radii make a mixed-up corner visible. The single radius expected afterwards
    // is 5, the first of the four.
    rounded.style.rectangle_radii = std::array<float, 4>{5, 6, 7, 8};
    const ObjectId id = editor_insert_object(editor, rounded);
    editor_begin_object_gesture(editor, id, {110, 20}, ObjectMove{});
    // Stands for a change made during the drag. It touches the gesture's working copy, so getting
    // 5, 6, 7, 8 back proves that the values come from the object as it was at the press.
    std::get<ObjectGesture>(editor.gesture).working.style.rectangle_radii->fill(1);
    // Zeroed so that the 5 read below must have been written by ending the gesture.
    editor.working_style.radius = 0;
    EXPECT_TRUE(editor_end_gesture(editor));
    EXPECT_EQ(editor.working_style.radius, 5.0F);
    EXPECT_EQ(editor.working_style.rectangle_radii, rounded.style.rectangle_radii);
    // The one step is the insert; an abandoned move records nothing.
    EXPECT_EQ(editor.document.undo_stack.size(), 1u);

    // The first rectangle is the area to go back to. The editor's area is then set to something
    // else, as a drag would do, and ending the gesture must restore 1, 2, 3, 4.
    editor.gesture = AreaDragGesture{EditorRect{1, 2, 3, 4}, AreaDragMode::New, 0, {}};
    editor.area = EditorRect{100, 100, 5, 5};
    EXPECT_TRUE(editor_end_gesture(editor));
    EXPECT_EQ(editor.area, (EditorRect{1, 2, 3, 4}));
}

TEST(EditorOperations, ObjectGestureShowsTheObjectAndReplacesOnCommit) {
    AnnotationEditor editor = canvas_editor();
    // Together with the point added next this gives nodes 0 to 2 at (10, 10), (60, 10) and (60,
    // 60), so the handle drag on node 1 below starts at its exact position.
    AnnotationObject polyline = box_object(Tool::Polyline, {10, 10}, {60, 10});
    polyline.points.push_back({60, 60});
    polyline.style.color = 0x00AA00;
    const ObjectId id = editor_insert_object(editor, polyline);
    // An unfinished drawing, large enough to be kept if it were committed. Starting a gesture on
    // an existing object has to discard it.
    editor.gesture = DrawGesture{box_object(Tool::Ellipse, {200, 200}, {300, 300})};

    // Beginning a gesture on an object loads its style into the working style, and a handle drag
    // also marks the node as selected, by object id and node index.
    editor_begin_object_gesture(editor, id, {60, 10}, ObjectHandleDrag{1});
    EXPECT_EQ(editor.working_style.color, 0x00AA00u);
    EXPECT_EQ(editor.selected_node, (std::pair<ObjectId, std::uint64_t>{id, 1}));
    // Starting a move replaces the handle drag without committing it, and the node selection goes
    // with it.
    editor_begin_object_gesture(editor, id, {30, 10}, ObjectMove{});
    EXPECT_FALSE(editor.selected_node.has_value());

    // Moves the gesture's working copy; the document changes at the commit, which puts the copy in
    // place of the entry. The first point goes from x 10 to 15, and the history holds the insert
    // and the replacement.
    annotation_translate(std::get<ObjectGesture>(editor.gesture).working, 5, 0);
    ASSERT_TRUE(editor_commit_gesture(editor));
    EXPECT_EQ(editor.document.entries.size(), 1u); // the ellipse pending before was never committed
    EXPECT_EQ(editor.document.entries[0].object.points[0].x, 15.0F);
    EXPECT_EQ(editor.document.undo_stack.size(), 2u);
}

TEST(EditorOperations, DrawnObjectsNeedASize) {
    AnnotationEditor editor = canvas_editor();
    // Only 3 wide although 40 high: one short side is enough to drop the shape. The commit still
    // returns true, so its result does not tell whether an object was stored.
    editor.gesture = DrawGesture{box_object(Tool::Rectangle, {10, 10}, {13, 50})};
    ASSERT_TRUE(editor_commit_gesture(editor));
    EXPECT_TRUE(editor.document.undo_stack.empty());

    // A pen stroke of a single point has no size at all and is kept regardless. Unlike the
    // rectangle below, it does not become the selection.
    AnnotationObject dot = new_annotation_object(Tool::Pen, {10, 10}, {});
    editor.gesture = DrawGesture{dot};
    ASSERT_TRUE(editor_commit_gesture(editor));
    EXPECT_EQ(editor.document.entries.size(), 1u);
    EXPECT_FALSE(editor.selected.has_value());

    // 4 by 4 is kept, which together with the dropped width of 3 pins the limit from both sides.
    editor.gesture = DrawGesture{box_object(Tool::Rectangle, {10, 10}, {14, 14})};
    ASSERT_TRUE(editor_commit_gesture(editor));
    EXPECT_EQ(editor.document.entries.size(), 2u);
    EXPECT_EQ(editor.selected, std::optional<ObjectId>(editor.document.entries.back().id));
}

TEST(EditorOperations, UndoCancelsALassoFirstAndDiscardsTextEdits) {
    // A lasso can be pending in two ways: as a finished mask in lasso_result or as an outline
    // still being drawn. Undo has to cancel either before it touches the history.
    for (const bool outline_pending : {false, true}) {
        AnnotationEditor editor = canvas_editor();
        editor_insert_object(editor, rectangle_at(0));
        if (outline_pending) {
            editor.lasso_result = triangle_mask();
        } else {
            editor.gesture = LassoGesture{{{0, 0}, {10, 0}}, EditorRect{}};
        }
        // This undo is used up by the lasso, so the rectangle stays; the next one finds a calm
        // editor and takes back the insert.
        editor_undo(editor);
        EXPECT_EQ(editor.document.entries.size(), 1u);
        EXPECT_TRUE(editor_is_calm(editor));
        editor_undo(editor);
        EXPECT_TRUE(editor.document.entries.empty());
    }

    AnnotationEditor editor = canvas_editor();
    editor.tool = Tool::Text;
    AnnotationObject text = box_object(Tool::Text, {10, 10}, {80, 40});
    text.text = "hello";
    // The first field tells whether the edit belongs to an object already in the document and the
    // second names it. Here the text is new, so the id of 0 refers to nothing.
    editor.text_edit = TextEdit{false, 0, text, true};
    editor_undo(editor);
    EXPECT_FALSE(editor.text_edit.has_value());
    EXPECT_TRUE(editor.document.entries.empty());

    // The same edit again, this time left by switching tools: that commits the text, where undo
    // threw it away.
    editor.text_edit = TextEdit{false, 0, text, true};
    editor_set_tool(editor, Tool::Pen);
    ASSERT_EQ(editor.document.entries.size(), 1u);
    EXPECT_EQ(editor.document.entries[0].object.text, "hello");
}

TEST(EditorOperations, TextEditCommitDeletesAnEmptiedObject) {
    AnnotationEditor editor = canvas_editor();
    AnnotationObject text = box_object(Tool::Text, {10, 10}, {80, 40});
    text.text = "note";
    const ObjectId id = editor_insert_object(editor, text);
    // Space, tab and the ideographic space U+3000. All three must count as blank, so a check for
    // ASCII whitespace alone would fail here.
    text.text = " \t\u3000";
    // A new text that is blank is not stored and records no step; the count stays at the one
    // insert.
    editor.text_edit = TextEdit{false, 0, text, true};
    editor_commit_text_edit(editor);
    EXPECT_EQ(editor.document.undo_stack.size(), 1u);

    // Now the edit names the stored object, so committing blank text deletes it. The deletion is a
    // step of its own and can be undone.
    editor.text_edit = TextEdit{true, id, text, true};
    editor_commit_text_edit(editor);
    EXPECT_TRUE(editor.document.entries.empty());
    EXPECT_EQ(editor.document.undo_stack.size(), 2u);
    EXPECT_FALSE(editor.selected.has_value());
}

TEST(EditorOperations, TypedAreaSizes) {
    AnnotationEditor editor = canvas_editor();
    // Equal to the area the fixture starts with, which matters because the call compares the
    // expected area with the editor's present one.
    const EditorRect current{10, 10, 400, 300};
    // Asking for the area already in place succeeds with false: no error, but nothing changed
    // either.
    EXPECT_EQ(editor_apply_area_size(editor, current, current).value(), false);

    // `expected` is the area the caller believes is current, and `area` is the one requested.
    struct Case {
        EditorRect expected;
        EditorRect area;
        const char* error;
    };
    // The first row fails on a stale expected area although its request would fit. The others
    // break the 800 by 600 canvas: 801 wide, 400 + 401 = 801 at the right edge, a width of zero
    // and a negative x.
    const Case refused[] = {
        {{0, 0, 400, 300}, {0, 0, 10, 10}, "Selection changed; reopen the size input"},
        {current,
         {0, 0, 801, 600},
         "Selection must fit the desktop with positive width and height"},
        {current,
         {400, 0, 401, 10},
         "Selection must fit the desktop with positive width and height"},
        {current, {0, 0, 0, 10}, "Selection must fit the desktop with positive width and height"},
        {current, {-1, 0, 10, 10}, "Selection must fit the desktop with positive width and height"},
    };
    for (const Case& c : refused) {
        const auto result = editor_apply_area_size(editor, c.expected, c.area);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().message().en, c.error);
    }

    editor.document.crop_mask = triangle_mask();
    // A running gesture blocks a resize that is otherwise valid; the identical request succeeds
    // once the gesture is cleared.
    editor.gesture = MarqueeGesture{};
    const auto busy = editor_apply_area_size(editor, current, {0, 0, 800, 600});
    ASSERT_FALSE(busy.has_value());
    EXPECT_EQ(busy.error().message().zh, "请先完成当前编辑，再调整选区尺寸");
    editor.gesture = std::monostate{};
    // The whole canvas is the largest area allowed. Changing the area also drops the crop mask.
    EXPECT_EQ(editor_apply_area_size(editor, current, {0, 0, 800, 600}).value(), true);
    EXPECT_EQ(editor.area, (EditorRect{0, 0, 800, 600}));
    EXPECT_FALSE(editor.document.crop_mask.has_value());
}

TEST(EditorOperations, NewAreaDropsTheCropMaskFromTheHistory) {
    AnnotationEditor editor = canvas_editor();
    editor_insert_object(editor, rectangle_at(0));
    // Set through the history, so the undo stack now holds two steps: the insert and the mask.
    document_set_crop_mask(editor.document, triangle_mask());
    // A batch made up of mask changes alone, put on the redo stack by hand. If the reset left it
    // there, a redo could bring a mask back over the new area.
    editor.document.redo_stack.push_back(
        {BatchCommand{{{CropMaskCommand{std::nullopt, triangle_mask()}}}}});
    editor.tool = Tool::Pen;
    editor_reset_for_area(editor, EditorRect{0, 0, 20, 20});
    EXPECT_EQ(editor.tool, Tool::Crop);
    EXPECT_FALSE(editor.document.crop_mask.has_value());
    EXPECT_EQ(editor.document.undo_stack.size(), 1u); // the insert stays
    EXPECT_TRUE(editor.document.redo_stack.empty());  // a batch of mask changes goes whole
}

TEST(EditorOperations, ClearAtTheTopLevelTakesTheCropMask) {
    AnnotationEditor editor = canvas_editor();
    editor_insert_object(editor, rectangle_at(0));
    document_set_crop_mask(editor.document, triangle_mask());
    editor_clear_objects(editor);
    EXPECT_TRUE(editor.document.entries.empty());
    EXPECT_FALSE(editor.document.crop_mask.has_value());
    // Insert, mask and clear. Objects and mask are cleared in one step, which is why the single
    // undo below restores both.
    EXPECT_EQ(editor.document.undo_stack.size(), 3u);
    editor_undo(editor);
    EXPECT_EQ(editor.document.entries.size(), 1u);
    EXPECT_TRUE(editor.document.crop_mask.has_value());
}

TEST(EditorOperations, RetractTakesBackOnlyTheNewestStep) {
    AnnotationEditor editor = canvas_editor();
    editor_insert_object(editor, rectangle_at(0));
    // A copy, since the next insert changes the stack. It is no longer the newest step when it is
    // handed to the retract call, which must therefore refuse and leave both objects alone.
    const HistoryCommand first = editor.document.undo_stack.back();
    editor_insert_object(editor, rectangle_at(100));
    EXPECT_FALSE(editor_retract_command(editor, first));
    EXPECT_EQ(editor.document.entries.size(), 2u);

    const HistoryCommand second = editor.document.undo_stack.back();
    // Retracting differs from undo in that the step does not move to the redo stack, so the redo
    // that follows has nothing to bring back.
    EXPECT_TRUE(editor_retract_command(editor, second));
    EXPECT_EQ(editor.document.entries.size(), 1u);
    EXPECT_TRUE(editor.document.redo_stack.empty());
    editor_redo(editor);
    EXPECT_EQ(editor.document.entries.size(), 1u);
}

TEST(EditorOperations, StraighteningKeepsTheEndsOnScreen) {
    AnnotationEditor editor = canvas_editor();
    // An arrow with two points is already straight: the call returns false and adds no step.
    const ObjectId plain =
        editor_insert_object(editor, box_object(Tool::Arrow, {10, 10}, {200, 10}));
    editor.selected = plain;
    EXPECT_FALSE(editor_straighten_arrow(editor));

    AnnotationObject bent = box_object(Tool::Arrow, {10, 10}, {200, 10});
    // Points 0 and 1 are the arrow's ends; the third one bends it. The points' box is centred on
    // (105, 65) with the bend and on (105, 10) without it, so with a rotation of 30 unchanged
    // coordinates would not guarantee unchanged ends on screen.
    bent.points.push_back({100, 120});
    bent.rotation = 30;
    const ObjectId id = editor_insert_object(editor, bent);
    editor.selected = id;
    // Both ends are taken as turned on screen and before the change, because the stored
    // coordinates may differ afterwards.
    const Point start = annotation_rotate_point(bent, bent.points[0]);
    const Point end = annotation_rotate_point(bent, bent.points[1]);
    ASSERT_TRUE(editor_straighten_arrow(editor));
    const AnnotationObject& straight = *document_find_object(editor.document, id);
    ASSERT_EQ(straight.points.size(), 2u);
    const Point new_start = annotation_rotate_point(straight, straight.points[0]);
    const Point new_end = annotation_rotate_point(straight, straight.points[1]);
    EXPECT_NEAR(new_start.x, start.x, 0.01);
    EXPECT_NEAR(new_start.y, start.y, 0.01);
    EXPECT_NEAR(new_end.x, end.x, 0.01);
    EXPECT_NEAR(new_end.y, end.y, 0.01);
    // Two inserts and one straightening.
    EXPECT_EQ(editor.document.undo_stack.size(), 3u);
}

TEST(EditorOperations, TurningOneObjectKeepsItsOwnCentre) {
    // A bent stroke already turned: the box its turned outline covers is not centred on the
    // object's own centre, so only that centre keeps the object in place.
    AnnotationEditor editor = canvas_editor();
    AnnotationObject stroke = new_annotation_object(Tool::Pen, {100, 100}, {});
    annotation_push_point(stroke, {300, 100});
    annotation_push_point(stroke, {300, 140});
    stroke.rotation = 30;
    const ObjectId id = editor_insert_object(editor, stroke);
    editor.tool = Tool::Edit;
    editor.selected = id;
    // Adds to the rotation already there: 30 + 60 = 90. The points are stored unturned, so they
    // should come out as they went in; a turn about another centre would show up as shifted
    // points.
    editor_rotate_selection(editor, 60);
    const AnnotationObject& turned = *document_find_object(editor.document, id);
    EXPECT_EQ(turned.rotation, 90.0F);
    ASSERT_EQ(turned.points.size(), stroke.points.size());
    for (std::size_t i = 0; i < stroke.points.size(); ++i) {
        EXPECT_NEAR(turned.points[i].x, stroke.points[i].x, 0.01) << i;
        EXPECT_NEAR(turned.points[i].y, stroke.points[i].y, 0.01) << i;
    }
}

TEST(EditorOperations, ObjectStyleEditsKeepToTheirKinds) {
    // Colour and width mean nothing to a mosaic, so those edits must leave the default values in
    // place, while a radius edit lands in effect_radius instead of radius.
    AnnotationObject mosaic = box_object(Tool::Mosaic, {0, 0}, {40, 40});
    apply_object_style_edit(ColorStyleEdit{0x123456}, mosaic);
    EXPECT_EQ(mosaic.style.color, AnnotationStyle{}.color);
    apply_object_style_edit(WidthStyleEdit{30}, mosaic);
    EXPECT_EQ(mosaic.style.width, AnnotationStyle{}.width);
    apply_object_style_edit(RadiusValueStyleEdit{6}, mosaic);
    EXPECT_EQ(mosaic.style.effect_radius, 6.0F);

    AnnotationObject managed = box_object(Tool::Mosaic, {0, 0}, {40, 40});
    ASSERT_TRUE(
        editor_set_composite_effect(managed, {{0, 0, 10, 10}, {20, 20, 20, 20}}, true).has_value());
    ASSERT_TRUE(annotation_is_managed_effect(managed));
    // The opacity given is the one the object already has. The managed flag falls with a real
    // change, such as the 0.5 below, and not with the mere attempt.
    apply_object_style_edit(ColorWidthOpacityStyleEdit{std::nullopt, std::nullopt, 1.0F, std::nullopt}, managed);
    EXPECT_TRUE(managed.effect_regions->managed); // nothing changed
    apply_object_style_edit(ColorWidthOpacityStyleEdit{std::nullopt, std::nullopt, 0.5F, std::nullopt}, managed);
    EXPECT_FALSE(managed.effect_regions->managed);
    apply_object_style_edit(RadiusControlStyleEdit{9}, managed);
    EXPECT_EQ(managed.style.effect_radius, 0.0F); // composite effects have no corners

    AnnotationObject rectangle = rectangle_at(0);
    // Uneven corners to start from: the radius control sets all four to 7 and the single radius
    // along with them.
    rectangle.style.rectangle_radii = std::array<float, 4>{1, 2, 3, 4};
    apply_object_style_edit(RadiusControlStyleEdit{7}, rectangle);
    EXPECT_EQ(rectangle.style.rectangle_radii, (std::array<float, 4>{7, 7, 7, 7}));
    EXPECT_EQ(rectangle.style.radius, 7.0F);
}

TEST(EditorOperations, CornerRadiusEdits) {
    AnnotationStyle plain;
    plain.radius = 5;
    CornerRadiusEdit one_corner;
    // The remaining corners are left empty and take the style's single radius of 5, which gives 5,
    // 5, 9, 5. The single radius itself does not change.
    one_corner.corners[2] = 9.0F;
    const AnnotationStyle four = apply_corner_radius_edit(plain, one_corner);
    EXPECT_EQ(four.rectangle_radii, (std::array<float, 4>{5, 5, 9, 5}));
    EXPECT_EQ(four.radius, 5.0F);

    CornerRadiusEdit link;
    // Linking gives up the separate corners, so the 9 is lost and the single radius of 5 applies
    // again.
    link.link = CornerLink::Linked;
    const AnnotationStyle linked = apply_corner_radius_edit(four, link);
    EXPECT_FALSE(linked.rectangle_radii.has_value());
    EXPECT_EQ(linked.radius, 5.0F);
    EXPECT_TRUE(annotation_style_equals(apply_corner_radius_edit(four, {}), four));

    // The tool decides which field takes the radius: all four corners for a rectangle that has
    // them, effect_radius for Blur and the plain radius for Spotlight.
    EXPECT_EQ(style_with_radius(four, Tool::Rectangle, 3).rectangle_radii,
              (std::array<float, 4>{3, 3, 3, 3}));
    EXPECT_EQ(style_with_radius(plain, Tool::Blur, 3).effect_radius, 3.0F);
    EXPECT_EQ(style_with_radius(plain, Tool::Spotlight, 3).radius, 3.0F);
}

} // namespace
} // namespace brivanta::annotation
