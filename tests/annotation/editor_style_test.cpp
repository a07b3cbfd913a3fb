/*
 * Checks where a style change goes: to the selected objects, the running gesture, the smart mosaic
 * effect or the working style for new objects. The tests apply a whole style or a single colour or
 * width, then compare objects of different kinds to see which values reached them. Undo counts
 * show that one change over a selection is one step and that changes to a gesture or a tool alone
 * leave no history. During a resize, values are worked out from the gesture's start objects, so
 * repeated changes do not add up.
 */
#include <gtest/gtest.h>

#include "annotation/editor/commit.hpp"
#include "annotation/editor/operations.hpp"
#include "annotation/editor/style_application.hpp"
#include "annotation/history.hpp"
#include "editor_fixture.hpp"

namespace brivanta::annotation {
namespace {

using namespace testing;

TEST(EditorStyle, ToolStyleKeepsTheToolsOwnRadius) {
    AnnotationEditor editor = canvas_editor();
    editor_set_tool(editor, Tool::Rectangle);
    AnnotationStyle remembered = tool_default_style(Tool::Rectangle);
    remembered.radius = 4;
    // Three radii are in play from here: 4 remembered by the tool, 10 in the working style and 10
    // on the rectangle inserted below.
    editor.tool_styles[Tool::Rectangle] = remembered;
    editor.working_style.radius = 10;
    EXPECT_EQ(editor_tool_style(editor).radius, 10.0F);

    editor.selected = editor_insert_object(editor, rectangle_at(0, 10));
    // With an object selected the working style describes that object, so the tool's own radius
    // comes from its remembered style, 4.
    EXPECT_EQ(editor_tool_style(editor).radius, 4.0F);
    editor.gesture = DrawGesture{rectangle_at(100, 10)};
    EXPECT_EQ(editor_tool_style(editor).radius, 10.0F); // the object being drawn keeps its own
}

TEST(EditorStyle, StylesReachEachKindOfObjectOnlyWhereItApplies) {
    AnnotationEditor editor = canvas_editor();
    editor.tool = Tool::Edit;
    const ObjectId arrow = editor_insert_object(editor, box_object(Tool::Arrow, {0, 0}, {80, 0}));
    const ObjectId rectangle = editor_insert_object(editor, rectangle_at(100));
    editor.multi_selection = {arrow, rectangle};

    AnnotationStyle style = editor.working_style;
    style.arrow_head = ArrowHead::Dart;
    editor_apply_style(editor, style);
    EXPECT_EQ(document_find_object(editor.document, arrow)->style.arrow_head, ArrowHead::Dart);
    // The arrow head is not written to the rectangle at all, rather than stored there unused.
    EXPECT_EQ(document_find_object(editor.document, rectangle)->style.arrow_head, ArrowHead::Open);

    style.font_size = 40;
    style.text.italic = true;
    editor_apply_style(editor, style);
    EXPECT_EQ(document_find_object(editor.document, arrow)->style.font_size, 40.0F);
    // The font size does reach the rectangle, while italic from the same style does not: the
    // filter works per value, not per object.
    EXPECT_EQ(document_find_object(editor.document, rectangle)->style.font_size, 40.0F);
    EXPECT_FALSE(document_find_object(editor.document, rectangle)->style.text.italic);
    // Two insertions and two style changes.
    EXPECT_EQ(editor.document.undo_stack.size(), 4u);
}

TEST(EditorStyle, OneChangeOverASelectionIsOneStep) {
    AnnotationEditor editor = canvas_editor();
    add_grouped(editor, {{}, {5}, {5}, {}});
    editor.tool = Tool::Edit;
    editor.multi_selection = {1, 2}; // the group brings its second member along
    AnnotationStyle style = editor.working_style;
    style.color = 0x0000FF;
    editor_apply_style(editor, style);
    // Building the grouped objects leaves no history, so this one step is the colour change over
    // objects 1, 2 and 3.
    ASSERT_EQ(editor.document.undo_stack.size(), 1u);
    const std::uint32_t colours[] = {0x0000FF, 0x0000FF, 0x0000FF, AnnotationStyle{}.color};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(editor.document.entries[i].object.style.color, colours[i]);
    editor_undo(editor);
    for (const auto& entry : editor.document.entries)
        EXPECT_EQ(entry.object.style.color, AnnotationStyle{}.color);

    // Steps of one continuous adjustment merge.
    editor.multi_selection = {1, 4};
    // With the same token set throughout, widths 5, 6 and 7 become one undo step that ends at 7.
    // The stack was empty after the undo, hence the count of 1.
    editor.style_merge_token = 7;
    for (const float width : {5.0F, 6.0F, 7.0F}) {
        style.width = width;
        editor_apply_style(editor, style);
    }
    EXPECT_EQ(editor.document.undo_stack.size(), 1u);
    EXPECT_EQ(editor.document.entries[3].object.style.width, 7.0F);
}

TEST(EditorStyle, SmartMosaicAndTransformsTakeStylesWithoutHistory) {
    AnnotationEditor editor = canvas_editor();
    editor_set_tool(editor, Tool::SmartMosaic);
    AnnotationStyle style = editor.working_style;
    style.block_size = 30;
    editor_apply_style(editor, style);
    EXPECT_EQ(editor.smart_mosaic_effect.style.block_size, 30u);
    EXPECT_TRUE(editor.document.undo_stack.empty());

    // A resize in progress at scale 2: the width chosen now is the width after the resize.
    editor.tool = Tool::Edit;
    // The resized object exists in the gesture alone and is not in the document, so the changes
    // below can be read from the gesture's copies.
    const std::vector<SelectionItem> start{{1, box_object(Tool::Rectangle, {10, 10}, {50, 30})}};
    // The box is 40 by 20 with its fixed corner at (10, 10). Dragging from (50, 30) to (90, 50)
    // makes it 80 by 40, a scale of 2.
    TransformGesture transform{
        start, start, {50, 30}, {90, 50}, ResizeTransform{7, {10, 10, 40, 20}}};
    // Brings the copies to scale 2 before the style is applied, since both lists start out equal.
    apply_selection_transform(transform.start, transform.copies, transform.press, transform.current,
                              transform.transform);
    editor.gesture = transform;
    style = editor.working_style;
    style.width = 10;
    editor_apply_style(editor, style);
    const auto& copies = std::get<TransformGesture>(editor.gesture).copies;
    // The chosen 10 is the final width; scaling it again would give 20. The geometry keeps its
    // resized corner.
    EXPECT_EQ(copies[0].second.style.width, 10.0F);
    EXPECT_EQ(copies[0].second.points[1], (Point{90, 50}));
}

TEST(EditorStyle, ChangesDuringAResizeLeaveTheOtherValuesScaling) {
    AnnotationStyle rounded;
    rounded.radius = 6;
    const std::vector<SelectionItem> start{
        {1, box_object(Tool::Rectangle, {10, 10}, {50, 30}, rounded)}};
    AnnotationEditor editor = canvas_editor();
    editor.tool = Tool::Edit;
    // At scale 2 (pointer at twice the box from the fixed top-left corner).
    editor.gesture = TransformGesture{start, start, {50, 30}, {90, 50}, ResizeTransform{7, {10, 10, 40, 20}}};
    // Fetches the style anew and by value at each call, so no reference into the gesture outlives
    // a change.
    const auto copy = [&] { return std::get<TransformGesture>(editor.gesture).copies[0].second.style; };

    // Colour changes, however many, leave the width and the radius to the resize.
    editor_apply_color(editor, 0x00FF00);
    editor_apply_color(editor, 0x0000FF);
    EXPECT_EQ(copy().color, 0x0000FFu);
    EXPECT_EQ(copy().width, 8.0F);
    // The start radius of 6 at scale 2. It is still 12 after two colour changes; scaling the
    // already scaled copy again would have given more.
    EXPECT_EQ(copy().radius, 12.0F);
    // A chosen width comes out as chosen; the radius still scales.
    editor_apply_width(editor, 10);
    EXPECT_EQ(copy().width, 10.0F);
    EXPECT_EQ(copy().radius, 12.0F);
}

TEST(EditorStyle, SingleValueControlsSkipKindsThatDoNotDrawTheValue) {
    AnnotationEditor editor = canvas_editor();
    editor.tool = Tool::Edit;
    const ObjectId mosaic = editor_insert_object(editor, box_object(Tool::Mosaic, {10, 10}, {90, 90}));
    const ObjectId blur = editor_insert_object(editor, box_object(Tool::Blur, {100, 10}, {190, 90}));
    editor.selected = mosaic;
    // Counted after both insertions. A colour or width that no selected object draws must not add
    // an empty undo step.
    const std::size_t steps = editor.document.undo_stack.size();
    editor_apply_color(editor, 0x00FF00);
    editor_apply_width(editor, 20);
    EXPECT_EQ(document_find_object(editor.document, mosaic)->style.color, AnnotationStyle{}.color);
    EXPECT_EQ(document_find_object(editor.document, mosaic)->style.width, AnnotationStyle{}.width);
    EXPECT_EQ(editor.document.undo_stack.size(), steps);
    EXPECT_EQ(editor.working_style.color, 0x00FF00u); // new objects still take the colour

    // With a rectangle among them, only the rectangle changes, in one step.
    const ObjectId rectangle = editor_insert_object(editor, rectangle_at(200));
    // The selection mixes kinds. The mosaic and the blur are passed over, and they do not stop the
    // rectangle from taking the colour.
    editor.multi_selection = {mosaic, blur, rectangle};
    editor.selected = rectangle;
    editor_apply_color(editor, 0x0000FF);
    EXPECT_EQ(document_find_object(editor.document, rectangle)->style.color, 0x0000FFu);
    EXPECT_EQ(document_find_object(editor.document, blur)->style.color, AnnotationStyle{}.color);
    EXPECT_EQ(editor.document.undo_stack.size(), steps + 2); // the insert and the colour
}

} // namespace
} // namespace brivanta::annotation
