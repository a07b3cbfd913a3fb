#include <gtest/gtest.h>

#include <variant>

#include "annotation/editor/capture_press.hpp"
#include "annotation/editor/operations.hpp"
#include "annotation/editor/pointer.hpp"
#include "editor_fixture.hpp"
#include "support/offscreen_qt.hpp"

namespace brivanta::annotation {
namespace {

using namespace testing;

// The fixture's area is (10, 10, 400, 300) on an 800 × 600 canvas.

TEST(CapturePress, AreaDoubleClicksConfirmOrChooseTheEditTool) {
    struct Case {
        Tool tool;
        std::uint64_t count;
        CapturePressFacts facts;
        AreaDoubleClick expected;
    };
    const CapturePressFacts plain;
    CapturePressFacts modifier, busy, fitted, composing;
    modifier.modifier_held = true;
    busy.busy = true;
    fitted.overlay = false;
    composing.input_elsewhere = true;
    const Case cases[] = {
        {Tool::Crop, 2, plain, AreaDoubleClick::Confirm},
        {Tool::Edit, 2, plain, AreaDoubleClick::Confirm},
        {Tool::Rectangle, 2, plain, AreaDoubleClick::ChooseEdit},
        {Tool::Lasso, 2, plain, AreaDoubleClick::None},
        {Tool::Edit, 1, plain, AreaDoubleClick::None},
        {Tool::Edit, 2, modifier, AreaDoubleClick::None},
        {Tool::Edit, 2, busy, AreaDoubleClick::None},
        {Tool::Edit, 2, fitted, AreaDoubleClick::None},
        {Tool::Edit, 2, composing, AreaDoubleClick::None},
    };
    for (const Case& c : cases) {
        const AnnotationEditor editor = editor_with_tool(c.tool);
        EXPECT_EQ(area_double_click_kind(editor, c.count, c.facts), c.expected)
            << static_cast<int>(c.tool) << " count " << c.count;
    }

    // Without an area, or with a gesture under way, a double click is no area double click.
    AnnotationEditor no_area = editor_with_tool(Tool::Edit);
    no_area.area.reset();
    EXPECT_EQ(area_double_click_kind(no_area, 2, plain), AreaDoubleClick::None);
    AnnotationEditor drawing = editor_with_tool(Tool::Rectangle);
    editor_pointer_down(drawing, {100, 100}, 6);
    EXPECT_EQ(area_double_click_kind(drawing, 2, plain), AreaDoubleClick::None);
}

TEST(CapturePress, PressesTellTheWindowWhetherToCaptureThePointer) {
    struct Case {
        Tool tool;
        bool capture;
        bool pen;
    };
    const Case cases[] = {
        {Tool::Rectangle, true, false},
        {Tool::Pen, true, true},
        {Tool::Polyline, false, false}, // placed press by press
        {Tool::Lasso, false, false},
    };
    for (const Case& c : cases) {
        AnnotationEditor editor = editor_with_tool(c.tool);
        EditorPress press;
        press.pixel = {100, 100};
        press.point = {100, 100};
        const EditorPressResult result = editor_capture_press(editor, press);
        SCOPED_TRACE(static_cast<int>(c.tool));
        EXPECT_FALSE(std::holds_alternative<std::monostate>(editor.gesture));
        EXPECT_EQ(result.capture_pointer, c.capture);
        EXPECT_EQ(result.pen_stroke, c.pen);
    }

    // Ctrl with the Edit tool toggles the object under the point and starts nothing.
    AnnotationEditor editor = editor_with_tool(Tool::Edit);
    const ObjectId id = editor_insert_object(editor, rectangle_at(100));
    EditorPress toggle;
    toggle.pixel = {120, 25};
    toggle.point = {120, 25};
    toggle.ctrl = true;
    EXPECT_FALSE(editor_capture_press(editor, toggle).capture_pointer);
    EXPECT_EQ(editor.selected, std::optional<ObjectId>(id));

    // The window's area tests decide before the editor's own press.
    AnnotationEditor area = editor_with_tool(Tool::Edit);
    EditorPress body;
    body.pixel = {200, 200};
    body.point = {200, 200};
    body.area_body = true;
    EXPECT_TRUE(editor_capture_press(area, body).capture_pointer);
    const auto* drag = std::get_if<AreaDragGesture>(&area.gesture);
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->mode, AreaDragMode::Move);
}

TEST(CapturePress, CursorsFollowTheAreaBeforeTheEditor) {
    struct Case {
        Tool tool;
        PixelPoint pixel;
        bool with_object;
        EditorCursor expected;
    };
    const Case cases[] = {
        {Tool::Edit, {5, 100}, false, EditorCursor::ResizeHorizontal}, // outside, by the left side
        {Tool::Edit,
         {600, 500},
         false,
         EditorCursor::ResizeDiagonalDown},                             // beyond the bottom-right
        {Tool::Edit, {13, 100}, false, EditorCursor::ResizeHorizontal}, // inside, on the left edge
        {Tool::Edit, {200, 200}, false, EditorCursor::Move},            // the body
        {Tool::Edit, {200, 200}, true, EditorCursor::Default}, // objects: the editor decides
        {Tool::Edit, {120, 25}, true, EditorCursor::Move},     // over the object
        {Tool::Rectangle, {200, 200}, false, EditorCursor::Crosshair},
    };
    for (const Case& c : cases) {
        AnnotationEditor editor = editor_with_tool(c.tool);
        if (c.with_object) editor_insert_object(editor, rectangle_at(100));
        CaptureAreaQuery query;
        query.pixel = c.pixel;
        EXPECT_EQ(capture_cursor_target(editor, query), c.expected)
            << static_cast<int>(c.tool) << " at " << c.pixel.x << ", " << c.pixel.y;
    }

    // The Lasso resizes from outside only while the selection assist holds and no window target
    // is highlighted; a modifier besides Shift keeps the Edit tool's handles and body away.
    AnnotationEditor lasso = editor_with_tool(Tool::Lasso);
    CaptureAreaQuery outside;
    outside.pixel = {5, 100};
    EXPECT_EQ(capture_area_edge_hit(lasso, outside), 0);
    outside.selection_assist = true;
    EXPECT_EQ(capture_area_edge_hit(lasso, outside), kAreaEdgeLeft);
    outside.hover_target = true;
    EXPECT_EQ(capture_area_edge_hit(lasso, outside), 0);

    AnnotationEditor edit = editor_with_tool(Tool::Edit);
    CaptureAreaQuery held;
    held.pixel = {13, 100};
    held.modifier_besides_shift = true;
    EXPECT_EQ(capture_area_handle_hit(edit, held), 0);
    held.pixel = {200, 200};
    EXPECT_FALSE(capture_area_body_hit(edit, held));
    held.modifier_besides_shift = false;
    held.settled = false;
    EXPECT_FALSE(capture_area_body_hit(edit, held));

    // An area drag of the SmartMosaic tool shows the default cursor in the overlay.
    AnnotationEditor mosaic = editor_with_tool(Tool::SmartMosaic);
    mosaic.gesture = AreaDragGesture{mosaic.area, AreaDragMode::New, 0, {20, 20}};
    CaptureAreaQuery over;
    over.pixel = {200, 200};
    over.settled = false;
    EXPECT_EQ(capture_cursor_target(mosaic, over), EditorCursor::Default);
}

class CaptureDoubleClickTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { brivanta::testing::start_offscreen_qt(); }
};

TEST_F(CaptureDoubleClickTest, NodesThenTextThenGroups) {
    // A double click on the selected text opens it; elsewhere it does nothing.
    AnnotationEditor text = editor_with_tool(Tool::Edit);
    AnnotationObject label = box_object(Tool::Text, {100, 100}, {200, 140});
    label.text = "label";
    text.selected = editor_insert_object(text, label);
    EXPECT_EQ(capture_double_click(text, {300, 300}, {300, 300}, 6, true),
              CaptureDoubleClick::None);
    EXPECT_EQ(capture_double_click(text, {150, 120}, {150, 120}, 6, true),
              CaptureDoubleClick::TextOpened);
    EXPECT_TRUE(text.text_edit.has_value());

    // A member of the selected group enters the group, unless the window holds group entry back.
    AnnotationEditor grouped = editor_with_tool(Tool::Edit);
    add_grouped(grouped, {{1}, {1}});
    editor_select_in_scope(grouped, 1);
    EXPECT_EQ(capture_double_click(grouped, {70, 25}, {70, 25}, 6, false),
              CaptureDoubleClick::None);
    EXPECT_EQ(capture_double_click(grouped, {70, 25}, {70, 25}, 6, true),
              CaptureDoubleClick::GroupEntered);
    EXPECT_EQ(grouped.group_path, (GroupPath{1}));
    EXPECT_EQ(grouped.selected, std::optional<ObjectId>(1));

    // While a polyline is being placed, the double click finishes it.
    AnnotationEditor polyline = editor_with_tool(Tool::Polyline);
    editor_pointer_down(polyline, {100, 100}, 6);
    editor_pointer_up(polyline, {100, 100});
    editor_pointer_down(polyline, {200, 100}, 6);
    editor_pointer_up(polyline, {200, 100});
    EXPECT_EQ(capture_double_click(polyline, {200, 150}, {200, 150}, 6, true),
              CaptureDoubleClick::Node);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(polyline.gesture));
    EXPECT_EQ(polyline.document.entries.size(), 1u);
}

} // namespace
} // namespace brivanta::annotation
