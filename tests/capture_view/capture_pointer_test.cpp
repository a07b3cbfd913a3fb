#include <gtest/gtest.h>

#include <cmath>
#include <variant>

#include "annotation/editor/hit_test.hpp"
#include "annotation/editor/operations.hpp"
#include "annotation/editor/text_edit.hpp"
#include "annotation/object_geometry.hpp"
#include "capture_view/capture_pointer.hpp"
#include "support/offscreen_qt.hpp"
#include "view_fixture.hpp"

namespace brivanta::capture_view {
namespace {

using P = core::Point<std::int32_t>;
using testing::pattern_view;
using testing::RecordingHost;

TEST(CapturePointer, GripsOfTheArea) {
    const PixelRect area{20, 10, 40, 20};
    struct Case {
        P point;
        AreaGrip want;
    };
    const Case cases[] = {
        {{20, 10}, AreaGrip::TopLeft},   {{60, 10}, AreaGrip::TopRight}, {{19, 31}, AreaGrip::BottomLeft},
        {{63, 27}, AreaGrip::BottomRight}, {{20, 20}, AreaGrip::Left},   {{61, 20}, AreaGrip::Right},
        {{40, 12}, AreaGrip::Top},       {{40, 30}, AreaGrip::Bottom},   {{40, 20}, AreaGrip::Move},
        {{10, 20}, AreaGrip::New},       {{40, 40}, AreaGrip::New},
    };
    for (const auto& c : cases) EXPECT_EQ(area_grip_at(area, c.point, 3), c.want) << c.point.x << "," << c.point.y;
}

TEST(CapturePointer, DraggingAGripAgainstAnIndependentEdgeComputation) {
    const PixelRect canvas{0, 0, 100, 40};
    const PixelRect start{20, 10, 40, 20};  // edges 20 … 60 × 10 … 30
    struct Case {
        AreaGrip grip;
        P to;  // the press was at (0, 0) for the edge grips: the pointer moved by `to`
        PixelRect want;
    };
    const Case cases[] = {
        {AreaGrip::Right, {7, 3}, {20, 10, 47, 20}},         // only the right edge follows x
        {AreaGrip::Bottom, {7, 3}, {20, 10, 40, 23}},        // only the bottom edge follows y
        {AreaGrip::TopLeft, {5, -4}, {25, 6, 35, 24}},
        {AreaGrip::Left, {55, 0}, {60, 10, 15, 20}},         // past the right edge: flipped
        {AreaGrip::BottomRight, {90, 90}, {20, 10, 80, 30}}, // clamped to the canvas
        {AreaGrip::Move, {-30, 50}, {0, 20, 40, 20}},         // moved, kept inside
        {AreaGrip::Right, {-40, 0}, {20, 10, 1, 20}},        // never below one pixel
    };
    for (const auto& c : cases) {
        const auto got = drag_area(c.grip, start, {0, 0}, c.to, canvas);
        EXPECT_EQ(got, c.want) << static_cast<int>(c.grip);
    }
    // A new area spans press and pointer, whichever way it was dragged.
    EXPECT_EQ(drag_area(AreaGrip::New, {}, {80, 30}, {65, 12}, canvas), (PixelRect{65, 12, 15, 18}));
}

TEST(CapturePointer, DragClickAndButtons) {
    auto view = pattern_view();
    RecordingHost host;
    const PointerEvent press{{10, 5}, ui::MouseButton::left, 1, {}};
    EXPECT_TRUE(capture_view_pointer_down(view, press, host));
    EXPECT_FALSE(capture_view_pointer_move(view, {12, 6}, false));  // within the drag threshold
    capture_view_pointer_move(view, {40, 25}, false);
    capture_view_pointer_up(view, {{40, 25}, ui::MouseButton::left, 1, {}}, host);
    EXPECT_EQ(selection_rect(view), (PixelRect{10, 5, 30, 20}));
    EXPECT_FALSE(view.area_press);

    // A click on a window of the list takes the window, cut to the canvas.
    auto clicked = pattern_view();
    platform::TopLevelWindow window;
    window.rect = {-70, 5, 40, 30};  // global; the desktop starts at (-60, 10)
    clicked.window_list = {window};
    capture_view_pointer_down(clicked, {{5, 5}, ui::MouseButton::left, 1, {}}, host);
    capture_view_pointer_up(clicked, {{5, 5}, ui::MouseButton::left, 1, {}}, host);
    EXPECT_EQ(selection_rect(clicked), (PixelRect{0, 0, 30, 25}));

    // The right button drops the area, then ends the capture.
    capture_view_pointer_down(clicked, {{5, 5}, ui::MouseButton::right, 1, {}}, host);
    EXPECT_FALSE(selection_rect(clicked));
    EXPECT_EQ(host.closed, 0);
    capture_view_pointer_down(clicked, {{5, 5}, ui::MouseButton::right, 1, {}}, host);
    EXPECT_EQ(host.closed, 1);
}

TEST(CapturePointer, ADrawingToolDrawsInsideTheArea) {
    auto view = pattern_view(PixelRect{0, 0, 60, 40});
    RecordingHost host;
    view.editor.tool = annotation::Tool::Rectangle;
    capture_view_pointer_down(view, {{5, 5}, ui::MouseButton::left, 1, {}}, host);
    capture_view_pointer_move(view, {30, 20}, false);
    capture_view_pointer_up(view, {{30, 20}, ui::MouseButton::left, 1, {}}, host);
    ASSERT_EQ(annotation::document_objects(view.editor.document).size(), 1u);
    EXPECT_EQ(selection_rect(view), (PixelRect{0, 0, 60, 40}));
}

// A view over the fixture's canvas with the whole canvas as the area, one rectangle from (20, 10)
// to (50, 30) and `tool` current.
CaptureView view_with_rectangle(annotation::Tool tool) {
    auto view = pattern_view(PixelRect{0, 0, 100, 40});
    auto object = annotation::new_annotation_object(annotation::Tool::Rectangle, {20, 10},
                                                    annotation::tool_default_style(annotation::Tool::Rectangle));
    annotation::annotation_push_point(object, {50, 30});
    annotation::editor_insert_object(view.editor, std::move(object));
    view.editor.tool = tool;
    return view;
}

annotation::Rect rectangle_bounds(const CaptureView& view) {
    return annotation::annotation_bounds(view.editor.document.entries.at(0).object);
}

void drag(CaptureView& view, RecordingHost& host, P from, P to, ui::Modifiers modifiers = {}) {
    capture_view_pointer_down(view, {from, ui::MouseButton::left, 1, modifiers}, host);
    capture_view_pointer_move(view, {(from.x + to.x) / 2, (from.y + to.y) / 2}, modifiers.shift);
    capture_view_pointer_move(view, to, modifiers.shift);
    capture_view_pointer_up(view, {to, ui::MouseButton::left, 1, modifiers}, host);
}

// With the Edit tool a click selects the rectangle (no history step), a drag of its body moves it
// and a drag of its bottom-right corner resizes it, one step each; the area stays.
TEST(CapturePointer, TheEditToolSelectsMovesAndResizesOneStepEach) {
    auto view = view_with_rectangle(annotation::Tool::Edit);
    RecordingHost host;
    const auto steps = view.editor.document.undo_stack.size();
    capture_view_pointer_down(view, {{35, 20}, ui::MouseButton::left, 1, {}}, host);
    capture_view_pointer_up(view, {{35, 20}, ui::MouseButton::left, 1, {}}, host);
    // The drag comes after the double-click time.
    view.previous_click.reset();
    EXPECT_EQ(annotation::editor_selection_ids(view.editor), (std::vector<annotation::ObjectId>{1}));
    EXPECT_EQ(view.editor.document.undo_stack.size(), steps);

    drag(view, host, {35, 20}, {42, 23});
    EXPECT_EQ(rectangle_bounds(view), (annotation::Rect{27, 13, 30, 20}));
    EXPECT_EQ(view.editor.document.undo_stack.size(), steps + 1);

    // The corner now stands at (57, 33); gripped 4 pixels off it, it follows the pointer.
    drag(view, host, {61, 33}, {70, 37});
    EXPECT_EQ(rectangle_bounds(view), (annotation::Rect{27, 13, 43, 24}));
    EXPECT_EQ(view.editor.document.undo_stack.size(), steps + 2);
    EXPECT_EQ(selection_rect(view), (PixelRect{0, 0, 100, 40}));
    EXPECT_FALSE(view.area_press);
}

// Where a primary press goes: the view's own area drag with the Selection tool, the editor's
// area gestures with the Edit tool on an empty document, a new object with a drawing tool. A
// second click that the view counts as a double click confirms with the Selection or Edit tool
// and chooses the Edit tool with a drawing tool, wherever it lands; a first click that moved 3
// pixels before its release makes none, whatever the window system counted.
TEST(CapturePointer, PressesGoToTheAreaOrTheEditorsGestures) {
    using annotation::Tool;
    enum class Want { ViewArea, AreaResize, AreaMove, Drawing, Finished, EditChosen };
    struct Case {
        Tool tool;
        P at;
        bool second = false;  // the press follows a click at the same place
        int moved = 0;        // how far the first click moved before its release
        Want want;
    };
    const Case cases[] = {
        {Tool::Crop, {50, 20}, false, 0, Want::ViewArea},      {Tool::Edit, {5, 20}, false, 0, Want::AreaResize},
        {Tool::Edit, {50, 20}, false, 0, Want::AreaMove},      {Tool::Rectangle, {50, 20}, false, 0, Want::Drawing},
        {Tool::Rectangle, {5, 5}, false, 0, Want::Drawing},    {Tool::Crop, {5, 5}, true, 0, Want::Finished},
        {Tool::Edit, {50, 20}, true, 0, Want::Finished},       {Tool::Rectangle, {90, 30}, true, 0, Want::EditChosen},
        {Tool::Crop, {50, 20}, true, 3, Want::ViewArea},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.tool) * 100 + c.at.x);
        auto view = pattern_view(PixelRect{10, 10, 70, 20});
        view.editor.tool = c.tool;
        RecordingHost host;
        if (c.second) {
            const P released{c.at.x + c.moved, c.at.y};
            capture_view_pointer_down(view, {c.at, ui::MouseButton::left, 1, {}}, host);
            capture_view_pointer_move(view, released, false);
            capture_view_pointer_up(view, {released, ui::MouseButton::left, 1, {}}, host);
        }
        capture_view_pointer_down(view, {c.at, ui::MouseButton::left, c.second ? 2 : 1, {}}, host);
        const auto* area_drag = std::get_if<annotation::AreaDragGesture>(&view.editor.gesture);
        switch (c.want) {
            case Want::ViewArea:
                EXPECT_TRUE(view.area_press && !area_drag);
                EXPECT_FALSE(host.copied);
                break;
            case Want::AreaResize:
                ASSERT_TRUE(area_drag);
                EXPECT_EQ(area_drag->mode, annotation::AreaDragMode::Edges);
                EXPECT_EQ(area_drag->edges, annotation::kAreaEdgeLeft);
                break;
            case Want::AreaMove: ASSERT_TRUE(area_drag); EXPECT_EQ(area_drag->mode, annotation::AreaDragMode::Move); break;
            case Want::Drawing: EXPECT_TRUE(std::holds_alternative<annotation::DrawGesture>(view.editor.gesture)); break;
            case Want::Finished: EXPECT_TRUE(host.copied); break;
            case Want::EditChosen:
                EXPECT_EQ(view.editor.tool, Tool::Edit);
                EXPECT_TRUE(view.editor.document.entries.empty()) << "the click drew nothing";
                EXPECT_FALSE(host.copied);
                break;
        }
    }
}

// A double click on the selected polyline's segment inserts a node there (before the area double
// click would confirm); the rotation handle above a selected rectangle turns it.
TEST(CapturePointer, DoubleClicksEditNodesAndTheRotationHandleTurns) {
    auto view = pattern_view(PixelRect{0, 0, 100, 40});
    auto polyline = annotation::new_annotation_object(annotation::Tool::Polyline, {10, 10},
                                                      annotation::tool_default_style(annotation::Tool::Polyline));
    polyline.points = {{10, 10}, {60, 10}, {60, 30}};
    annotation::editor_insert_object(view.editor, polyline);
    view.editor.tool = annotation::Tool::Edit;
    RecordingHost host;
    capture_view_pointer_down(view, {{35, 10}, ui::MouseButton::left, 1, {}}, host);
    capture_view_pointer_up(view, {{35, 10}, ui::MouseButton::left, 1, {}}, host);
    capture_view_pointer_down(view, {{35, 10}, ui::MouseButton::left, 2, {}}, host);
    capture_view_pointer_up(view, {{35, 10}, ui::MouseButton::left, 2, {}}, host);
    EXPECT_EQ(view.editor.document.entries[0].object.points,
              (std::vector<annotation::Point>{{10, 10}, {35, 10}, {60, 10}, {60, 30}}));
    EXPECT_FALSE(host.copied);

    auto turned = view_with_rectangle(annotation::Tool::Edit);
    annotation::editor_select_in_scope(turned.editor, 1);
    const auto handle = annotation::editor_rotation_handle(turned.editor, capture_hit_tolerance(turned));
    ASSERT_TRUE(handle);
    const P grip{static_cast<std::int32_t>(handle->handle.x), static_cast<std::int32_t>(handle->handle.y)};
    // A quarter turn clockwise about the centre (y points down): (x, y) becomes (−y, x).
    const float vx = handle->handle.x - handle->centre.x, vy = handle->handle.y - handle->centre.y;
    const P turned_grip{static_cast<std::int32_t>(std::lround(handle->centre.x - vy)),
                        static_cast<std::int32_t>(std::lround(handle->centre.y + vx))};
    drag(turned, host, grip, turned_grip);
    EXPECT_NEAR(turned.editor.document.entries[0].object.rotation, 90.0f, 2.0f);
}

// With the Text tool a press outside the open edit stores it and opens no new one; the next
// press there starts a new edit.
TEST(CapturePointer, ATextToolPressOutsideEndsTheOpenEditOnly) {
    brivanta::testing::start_offscreen_qt();  // text boxes are measured with the text engine
    auto view = pattern_view(PixelRect{0, 0, 100, 40});
    view.editor.tool = annotation::Tool::Text;
    RecordingHost host;
    capture_view_pointer_down(view, {{10, 10}, ui::MouseButton::left, 1, {}}, host);
    capture_view_pointer_up(view, {{10, 10}, ui::MouseButton::left, 1, {}}, host);
    ASSERT_TRUE(view.editor.text_edit);
    annotation::editor_replace_edit_text(view.editor, "hi");
    view.previous_click.reset();
    capture_view_pointer_down(view, {{80, 35}, ui::MouseButton::left, 1, {}}, host);
    EXPECT_FALSE(view.editor.text_edit);
    ASSERT_EQ(view.editor.document.entries.size(), 1u);
    EXPECT_EQ(view.editor.document.entries[0].object.text, "hi");
    capture_view_pointer_up(view, {{80, 35}, ui::MouseButton::left, 1, {}}, host);
    view.previous_click.reset();
    capture_view_pointer_down(view, {{80, 35}, ui::MouseButton::left, 1, {}}, host);
    EXPECT_TRUE(view.editor.text_edit);
}

// An area dragged across the two screens belongs to the screen under the pointer while that one
// holds 15 % of its width and height, else to the screen with the larger part.
TEST(CapturePointer, ADraggedAreaFollowsItsScreen) {
    struct Case {
        P from, to;
        std::size_t want;
    };
    const Case cases[] = {
        {{50, 5}, {90, 35}, 1},  // 30 of 40 columns on the pointer's screen
        {{2, 2}, {66, 30}, 0},   // 6 of 64 columns there: the larger part wins
        {{95, 35}, {30, 5}, 0},  // 30 of 65 columns on the pointer's screen: it stays, though the other holds more
    };
    for (const auto& c : cases) {
        auto view = pattern_view();
        RecordingHost host;
        drag(view, host, c.from, c.to);
        EXPECT_EQ(view.screen_index, c.want) << c.from.x << "," << c.to.x;
    }
}

// The hit tolerance is 6 window points: 9 canvas pixels in a window at 1.5 device pixels per
// point, so a corner 8 pixels away is gripped there and missed at scale 1.
TEST(CapturePointer, TheHitToleranceFollowsTheWindowScale) {
    for (const float scale : {1.0f, 1.5f}) {
        auto view = view_with_rectangle(annotation::Tool::Edit);
        view.scale_factor = scale;
        annotation::editor_select_in_scope(view.editor, 1);
        EXPECT_EQ(capture_hit_tolerance(view), 6 * scale);
        RecordingHost host;
        capture_view_pointer_down(view, {{58, 30}, ui::MouseButton::left, 1, {}}, host);
        const auto* object = std::get_if<annotation::ObjectGesture>(&view.editor.gesture);
        EXPECT_EQ(object != nullptr && object->kind == annotation::ObjectGestureKind::HandleDrag, scale > 1) << scale;
    }
}

// Moves reach a running gesture through its Shift rules; a rectangle drawn with Shift is square.
TEST(CapturePointer, ShiftConstrainsTheGestureThroughPressMoveAndRelease) {
    auto view = pattern_view(PixelRect{0, 0, 100, 40});
    view.editor.tool = annotation::Tool::Rectangle;
    RecordingHost host;
    drag(view, host, {10, 5}, {40, 25}, {.shift = true});
    ASSERT_EQ(view.editor.document.entries.size(), 1u);
    const auto bounds = annotation::annotation_bounds(view.editor.document.entries[0].object);
    EXPECT_EQ(bounds.width, bounds.height);
    EXPECT_EQ(bounds.x, 10.0f);
}

}  // namespace
}  // namespace brivanta::capture_view
