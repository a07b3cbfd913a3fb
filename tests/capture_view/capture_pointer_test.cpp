#include <gtest/gtest.h>

#include <cmath>
#include <variant>

#include "annotation/editor/hit_test.hpp"
#include "annotation/editor/operations.hpp"
#include "annotation/editor/text_edit.hpp"
#include "annotation/object_geometry.hpp"
#include "capture_view/capture_keyboard.hpp"
#include "capture_view/capture_pointer.hpp"
#include "capture_view/editor_setup.hpp"
#include "core/time.hpp"
#include "support/offscreen_qt.hpp"
#include "support/temp_data_dir.hpp"
#include "view_fixture.hpp"

namespace brivanta::capture_view {
namespace {

using P = core::Point<std::int32_t>;
using testing::pattern_view;
using testing::RecordingHost;

// The Selection tool drags the area through the editor's area gestures: the grip under the
// press (edges and corners within the hit tolerance, the inside to move it, no area: a new one)
// decides which edges follow the pointer; checked against edges computed by hand.
TEST(CapturePointer, SelectionToolDragsAgainstAnIndependentEdgeComputation) {
    const PixelRect start{20, 10, 40, 20};  // edges 20 … 60 × 10 … 30 on a 100 × 40 canvas
    struct Case {
        const char* name;
        std::optional<PixelRect> area;
        P press, release;
        PixelRect want;
    };
    const Case cases[] = {
        {"right edge follows x only", start, {60, 20}, {67, 23}, {20, 10, 47, 20}},
        {"bottom edge follows y only", start, {40, 30}, {47, 33}, {20, 10, 40, 23}},
        {"top-left corner", start, {20, 10}, {25, 6}, {25, 6, 35, 24}},
        {"left edge past the right one", start, {20, 20}, {75, 20}, {60, 10, 15, 20}},
        {"corner clamped to the canvas", start, {60, 30}, {150, 130}, {20, 10, 80, 30}},
        {"moved, kept inside", start, {40, 20}, {10, 70}, {0, 20, 40, 20}},
        {"collapsed: the area stays", start, {60, 20}, {20, 20}, start},
        {"new area, dragged up and left", std::nullopt, {80, 30}, {65, 12}, {65, 12, 15, 18}},
    };
    for (const auto& c : cases) {
        auto view = pattern_view(c.area);
        RecordingHost host;
        capture_view_pointer_down(view, {c.press, ui::MouseButton::left, 1, {}}, host);
        capture_view_pointer_move(view, c.release, false);
        capture_view_pointer_up(view, {c.release, ui::MouseButton::left, 1, {}}, host);
        EXPECT_EQ(selection_rect(view), c.want) << c.name;
        EXPECT_FALSE(view.pointer_press.active()) << c.name;
        EXPECT_TRUE(std::holds_alternative<std::monostate>(view.editing.editor().gesture)) << c.name;
    }
}

TEST(CapturePointer, DragClickAndButtons) {
    auto view = pattern_view();
    RecordingHost host;
    const PointerEvent press{{10, 5}, ui::MouseButton::left, 1, {}};
    EXPECT_TRUE(capture_view_pointer_down(view, press, host));
    EXPECT_TRUE(capture_view_pointer_move(view, {12, 6}, false));  // the new area follows at once
    capture_view_pointer_move(view, {40, 25}, false);
    capture_view_pointer_up(view, {{40, 25}, ui::MouseButton::left, 1, {}}, host);
    EXPECT_EQ(selection_rect(view), (PixelRect{10, 5, 30, 20}));
    EXPECT_FALSE(view.pointer_press.active());

    // A click on a window of the list takes the window, cut to the canvas.
    auto clicked = pattern_view();
    platform::TopLevelWindow window;
    window.rect = {-70, 5, 40, 30};  // global; the desktop starts at (-60, 10)
    clicked.session.set_window_list({window});
    capture_view_pointer_down(clicked, {{5, 5}, ui::MouseButton::left, 1, {}}, host);
    capture_view_pointer_up(clicked, {{5, 5}, ui::MouseButton::left, 1, {}}, host);
    EXPECT_EQ(selection_rect(clicked), (PixelRect{0, 0, 30, 25}));

    // The right button drops the area; over a hovered window it only finds the hover again; over
    // the bare desktop it ends the capture.
    capture_view_pointer_down(clicked, {{5, 5}, ui::MouseButton::right, 1, {}}, host);
    EXPECT_FALSE(selection_rect(clicked));
    EXPECT_EQ(host.closed, 0);
    capture_view_pointer_move(clicked, {5, 5}, false);
    ASSERT_EQ(clicked.selection.hover_target(), (PixelRect{0, 0, 30, 25}));
    const auto generation = clicked.selection.hover_generation();
    EXPECT_TRUE(capture_view_pointer_down(clicked, {{5, 5}, ui::MouseButton::right, 1, {}}, host));
    EXPECT_EQ(host.closed, 0);
    EXPECT_EQ(clicked.selection.hover_target(), (PixelRect{0, 0, 30, 25}));
    EXPECT_GT(clicked.selection.hover_generation(), generation) << "the hover was cleared and detected again";
    capture_view_pointer_move(clicked, {50, 30}, false);
    ASSERT_FALSE(clicked.selection.hover_target());
    capture_view_pointer_down(clicked, {{50, 30}, ui::MouseButton::right, 1, {}}, host);
    EXPECT_EQ(host.closed, 1);
}

// Over an area the right button steps back by the tool: outside the area (or with the Selection or
// Edit tool) it reselects (which brings the Selection tool back), inside it with a drawing tool
// nothing happens, and the Lasso without a lasso in progress goes back to the Edit tool.
TEST(CapturePointer, RightPressOverAnAreaFollowsTheTool) {
    const PixelRect area{20, 10, 40, 20};
    struct Case {
        const char* name;
        annotation::Tool tool;
        P pixel;
        bool consumed;
        bool area_kept;
        annotation::Tool tool_after;
    };
    using annotation::Tool;
    const Case cases[] = {
        {"rectangle inside", Tool::Rectangle, {30, 15}, false, true, Tool::Rectangle},
        {"rectangle outside", Tool::Rectangle, {5, 5}, true, false, Tool::Crop},
        {"selection tool inside", Tool::Crop, {30, 15}, true, false, Tool::Crop},
        {"edit tool inside", Tool::Edit, {30, 15}, true, false, Tool::Crop},
        {"lasso inside", Tool::Lasso, {30, 15}, true, true, Tool::Edit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = pattern_view(area);
        RecordingHost host;
        capture_view::testing::set_tool_alone(view.editing, c.tool);
        EXPECT_EQ(capture_view_pointer_down(view, {c.pixel, ui::MouseButton::right, 1, {}}, host), c.consumed);
        EXPECT_EQ(selection_rect(view).has_value(), c.area_kept);
        EXPECT_EQ(view.editing.editor().tool, c.tool_after);
        EXPECT_EQ(host.closed, 0);
    }
}

// A right press on the bend of the focused arrow straightens it, as one undo step.
TEST(CapturePointer, RightPressOnAnArrowsBendStraightensIt) {
    auto view = pattern_view(PixelRect{0, 0, 100, 40});
    RecordingHost host;
    auto arrow = annotation::new_annotation_object(annotation::Tool::Arrow, {10, 10},
                                                   annotation::tool_default_style(annotation::Tool::Arrow));
    arrow.points = {{10, 10}, {90, 10}, {50, 30}};
    testing::select_alone(view.editing, view.editing.apply(annotation::editor_insert_object, arrow));
    capture_view::testing::set_tool_alone(view.editing, annotation::Tool::Arrow);
    const auto steps = view.editing.editor().document.undo_stack.size();
    EXPECT_TRUE(capture_view_pointer_down(view, {{51, 29}, ui::MouseButton::right, 1, {}}, host));
    ASSERT_EQ(annotation::document_objects(view.editing.editor().document).size(), 1u);
    EXPECT_EQ(annotation::document_objects(view.editing.editor().document)[0].points.size(), 2u);
    EXPECT_EQ(view.editing.editor().document.undo_stack.size(), steps + 1);
    EXPECT_TRUE(selection_rect(view)) << "the area stays";
}

TEST(CapturePointer, ADrawingToolDrawsInsideTheArea) {
    auto view = pattern_view(PixelRect{0, 0, 60, 40});
    RecordingHost host;
    capture_view::testing::set_tool_alone(view.editing, annotation::Tool::Rectangle);
    capture_view_pointer_down(view, {{5, 5}, ui::MouseButton::left, 1, {}}, host);
    capture_view_pointer_move(view, {30, 20}, false);
    capture_view_pointer_up(view, {{30, 20}, ui::MouseButton::left, 1, {}}, host);
    ASSERT_EQ(annotation::document_objects(view.editing.editor().document).size(), 1u);
    EXPECT_EQ(selection_rect(view), (PixelRect{0, 0, 60, 40}));
}

// A view over the fixture's canvas with the whole canvas as the area, one rectangle from (20, 10)
// to (50, 30) and `tool` current.
CaptureView view_with_rectangle(annotation::Tool tool) {
    auto view = pattern_view(PixelRect{0, 0, 100, 40});
    auto object = annotation::new_annotation_object(annotation::Tool::Rectangle, {20, 10},
                                                    annotation::tool_default_style(annotation::Tool::Rectangle));
    annotation::annotation_push_point(object, {50, 30});
    view.editing.apply(annotation::editor_insert_object, std::move(object));
    capture_view::testing::set_tool_alone(view.editing, tool);
    return view;
}

annotation::Rect rectangle_bounds(const CaptureView& view) {
    return annotation::annotation_bounds(view.editing.editor().document.entries.at(0).object);
}

void drag(CaptureView& view, RecordingHost& host, P from, P to, ui::Modifiers modifiers = {}) {
    capture_view_pointer_down(view, {from, ui::MouseButton::left, 1, modifiers}, host);
    capture_view_pointer_move(view, {(from.x + to.x) / 2, (from.y + to.y) / 2}, modifiers.shift);
    capture_view_pointer_move(view, to, modifiers.shift);
    capture_view_pointer_up(view, {to, ui::MouseButton::left, 1, modifiers}, host);
}

// A lasso drawn with the button held becomes the pending lasso at its release, whose bounding box
// holds the path; Enter (through the dispatcher's apply) then makes it the crop mask.
TEST(CapturePointer, ALassoDragEndsAsThePendingLassoAtItsRelease) {
    auto view = pattern_view(PixelRect{0, 0, 100, 40});
    RecordingHost host;
    capture_view::testing::set_tool_alone(view.editing, annotation::Tool::Lasso);
    capture_view_pointer_down(view, {{10, 10}, ui::MouseButton::left, 1, {}}, host);
    for (const P p : {P{40, 8}, P{60, 30}, P{20, 35}}) capture_view_pointer_move(view, p, false);
    capture_view_pointer_up(view, {{12, 12}, ui::MouseButton::left, 1, {}}, host);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(view.editing.editor().gesture));
    ASSERT_TRUE(view.editing.editor().lasso_result);
    ASSERT_TRUE(view.editing.apply(annotation::editor_apply_lasso));
    EXPECT_TRUE(view.editing.editor().document.crop_mask);
    EXPECT_FALSE(view.editing.editor().lasso_result);
}

// With the Edit tool a click selects the rectangle (no history step), a drag of its body moves it
// and a drag of its bottom-right corner resizes it, one step each; the area stays.
TEST(CapturePointer, TheEditToolSelectsMovesAndResizesOneStepEach) {
    auto view = view_with_rectangle(annotation::Tool::Edit);
    RecordingHost host;
    const auto steps = view.editing.editor().document.undo_stack.size();
    capture_view_pointer_down(view, {{35, 20}, ui::MouseButton::left, 1, {}}, host);
    capture_view_pointer_up(view, {{35, 20}, ui::MouseButton::left, 1, {}}, host);
    // The drag comes after the double-click time.
    view.editing.forget_previous_click();
    EXPECT_EQ(annotation::editor_selection_ids(view.editing.editor()), (std::vector<annotation::ObjectId>{1}));
    EXPECT_EQ(view.editing.editor().document.undo_stack.size(), steps);

    drag(view, host, {35, 20}, {42, 23});
    EXPECT_EQ(rectangle_bounds(view), (annotation::Rect{27, 13, 30, 20}));
    EXPECT_EQ(view.editing.editor().document.undo_stack.size(), steps + 1);

    // The corner now stands at (57, 33); gripped 4 pixels off it, it follows the pointer.
    drag(view, host, {61, 33}, {70, 37});
    EXPECT_EQ(rectangle_bounds(view), (annotation::Rect{27, 13, 43, 24}));
    EXPECT_EQ(view.editing.editor().document.undo_stack.size(), steps + 2);
    EXPECT_EQ(selection_rect(view), (PixelRect{0, 0, 100, 40}));
    EXPECT_FALSE(view.pointer_press.active());
}

// Where a primary press goes: the view's own area drag with the Selection tool, the editor's
// area gestures with the Edit tool on an empty document, a new object with a drawing tool. A
// second click that the view counts as a double click confirms with the Selection or Edit tool
// and chooses the Edit tool with a drawing tool, wherever it lands; a first click that moved 3
// pixels before its release makes none, whatever the window system counted.
TEST(CapturePointer, PressesGoToTheAreaOrTheEditorsGestures) {
    using annotation::Tool;
    enum class Want { SelectionMove, AreaResize, AreaMove, Drawing, Finished, EditChosen };
    struct Case {
        Tool tool;
        P at;
        bool second = false;  // the press follows a click at the same place
        int moved = 0;        // how far the first click moved before its release
        Want want;
    };
    const Case cases[] = {
        {Tool::Crop, {50, 20}, false, 0, Want::SelectionMove},      {Tool::Edit, {5, 20}, false, 0, Want::AreaResize},
        {Tool::Edit, {50, 20}, false, 0, Want::AreaMove},      {Tool::Rectangle, {50, 20}, false, 0, Want::Drawing},
        {Tool::Rectangle, {5, 5}, false, 0, Want::Drawing},    {Tool::Crop, {5, 5}, true, 0, Want::Finished},
        {Tool::Edit, {50, 20}, true, 0, Want::Finished},       {Tool::Rectangle, {90, 30}, true, 0, Want::EditChosen},
        {Tool::Crop, {50, 20}, true, 3, Want::SelectionMove},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.tool) * 100 + c.at.x);
        auto view = pattern_view(PixelRect{10, 10, 70, 20});
        capture_view::testing::set_tool_alone(view.editing, c.tool);
        RecordingHost host;
        if (c.second) {
            const P released{c.at.x + c.moved, c.at.y};
            capture_view_pointer_down(view, {c.at, ui::MouseButton::left, 1, {}}, host);
            capture_view_pointer_move(view, released, false);
            capture_view_pointer_up(view, {released, ui::MouseButton::left, 1, {}}, host);
        }
        capture_view_pointer_down(view, {c.at, ui::MouseButton::left, c.second ? 2 : 1, {}}, host);
        const auto* area_drag = std::get_if<annotation::AreaDragGesture>(&view.editing.editor().gesture);
        switch (c.want) {
            case Want::SelectionMove:
                EXPECT_TRUE(view.pointer_press.active());
                ASSERT_TRUE(area_drag);
                EXPECT_EQ(area_drag->mode, annotation::AreaDragMode::Move);
                EXPECT_FALSE(host.copied);
                break;
            case Want::AreaResize:
                ASSERT_TRUE(area_drag);
                EXPECT_EQ(area_drag->mode, annotation::AreaDragMode::Edges);
                EXPECT_EQ(area_drag->edges, annotation::kAreaEdgeLeft);
                break;
            case Want::AreaMove: ASSERT_TRUE(area_drag); EXPECT_EQ(area_drag->mode, annotation::AreaDragMode::Move); break;
            case Want::Drawing: EXPECT_TRUE(std::holds_alternative<annotation::DrawGesture>(view.editing.editor().gesture)); break;
            case Want::Finished: EXPECT_TRUE(host.copied); break;
            case Want::EditChosen:
                EXPECT_EQ(view.editing.editor().tool, Tool::Edit);
                EXPECT_TRUE(view.editing.editor().document.entries.empty()) << "the click drew nothing";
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
    view.editing.apply(annotation::editor_insert_object, polyline);
    capture_view::testing::set_tool_alone(view.editing, annotation::Tool::Edit);
    RecordingHost host;
    capture_view_pointer_down(view, {{35, 10}, ui::MouseButton::left, 1, {}}, host);
    capture_view_pointer_up(view, {{35, 10}, ui::MouseButton::left, 1, {}}, host);
    capture_view_pointer_down(view, {{35, 10}, ui::MouseButton::left, 2, {}}, host);
    capture_view_pointer_up(view, {{35, 10}, ui::MouseButton::left, 2, {}}, host);
    EXPECT_EQ(view.editing.editor().document.entries[0].object.points,
              (std::vector<annotation::Point>{{10, 10}, {35, 10}, {60, 10}, {60, 30}}));
    EXPECT_FALSE(host.copied);

    auto turned = view_with_rectangle(annotation::Tool::Edit);
    turned.editing.apply(annotation::editor_select_in_scope, 1);
    const auto handle = annotation::editor_rotation_handle(turned.editing.editor(), capture_hit_tolerance(turned));
    ASSERT_TRUE(handle);
    const P grip{static_cast<std::int32_t>(handle->handle.x), static_cast<std::int32_t>(handle->handle.y)};
    // A quarter turn clockwise about the centre (y points down): (x, y) becomes (−y, x).
    const float vx = handle->handle.x - handle->centre.x, vy = handle->handle.y - handle->centre.y;
    const P turned_grip{static_cast<std::int32_t>(std::lround(handle->centre.x - vy)),
                        static_cast<std::int32_t>(std::lround(handle->centre.y + vx))};
    drag(turned, host, grip, turned_grip);
    EXPECT_NEAR(turned.editing.editor().document.entries[0].object.rotation, 90.0f, 2.0f);
}

// With the Text tool a press outside the open edit stores it and opens no new one; the next
// press there starts a new edit.
TEST(CapturePointer, ATextToolPressOutsideEndsTheOpenEditOnly) {
    brivanta::testing::start_offscreen_qt();  // text boxes are measured with the text engine
    auto view = pattern_view(PixelRect{0, 0, 100, 40});
    capture_view::testing::set_tool_alone(view.editing, annotation::Tool::Text);
    RecordingHost host;
    capture_view_pointer_down(view, {{10, 10}, ui::MouseButton::left, 1, {}}, host);
    capture_view_pointer_up(view, {{10, 10}, ui::MouseButton::left, 1, {}}, host);
    ASSERT_TRUE(view.editing.editor().text_edit);
    view.editing.apply(annotation::editor_replace_edit_text, "hi");
    view.editing.forget_previous_click();
    capture_view_pointer_down(view, {{80, 35}, ui::MouseButton::left, 1, {}}, host);
    EXPECT_FALSE(view.editing.editor().text_edit);
    ASSERT_EQ(view.editing.editor().document.entries.size(), 1u);
    EXPECT_EQ(view.editing.editor().document.entries[0].object.text, "hi");
    capture_view_pointer_up(view, {{80, 35}, ui::MouseButton::left, 1, {}}, host);
    view.editing.forget_previous_click();
    capture_view_pointer_down(view, {{80, 35}, ui::MouseButton::left, 1, {}}, host);
    EXPECT_TRUE(view.editing.editor().text_edit);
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
        EXPECT_EQ(view.frozen.screen_index(), c.want) << c.from.x << "," << c.to.x;
    }
}

// The hit tolerance is 6 window points: 9 canvas pixels in a window at 1.5 device pixels per
// point, so a corner 8 pixels away is gripped there and missed at scale 1.
TEST(CapturePointer, TheHitToleranceFollowsTheWindowScale) {
    for (const float scale : {1.0f, 1.5f}) {
        auto view = view_with_rectangle(annotation::Tool::Edit);
        view.session.set_scale_factor(scale);
        view.editing.apply(annotation::editor_select_in_scope, 1);
        EXPECT_EQ(capture_hit_tolerance(view), 6 * scale);
        RecordingHost host;
        capture_view_pointer_down(view, {{58, 30}, ui::MouseButton::left, 1, {}}, host);
        const auto* object = std::get_if<annotation::ObjectGesture>(&view.editing.editor().gesture);
        EXPECT_EQ(object != nullptr && std::holds_alternative<annotation::ObjectHandleDrag>(object->grip), scale > 1) << scale;
    }
}

// Moves reach a running gesture through its Shift rules; a rectangle drawn with Shift is square.
TEST(CapturePointer, ShiftConstrainsTheGestureThroughPressMoveAndRelease) {
    auto view = pattern_view(PixelRect{0, 0, 100, 40});
    capture_view::testing::set_tool_alone(view.editing, annotation::Tool::Rectangle);
    RecordingHost host;
    drag(view, host, {10, 5}, {40, 25}, {.shift = true});
    ASSERT_EQ(view.editing.editor().document.entries.size(), 1u);
    const auto bounds = annotation::annotation_bounds(view.editing.editor().document.entries[0].object);
    EXPECT_EQ(bounds.width, bounds.height);
    EXPECT_EQ(bounds.x, 10.0f);
}

// Before an area exists a click on the highlighted window target (or in the 7-point margin
// around it) selects the target; a drag further than 5 × the window scale from the press, or out
// of the target, draws a new area from the press point instead, unsquared by Shift.
TEST(CapturePointer, TheHighlightedTargetIsClickedOrDraggedFrom) {
    const PixelRect target{10, 5, 30, 20};  // 10 … 40 × 5 … 25
    struct Case {
        const char* name;
        float scale;
        P press, release;
        bool shift;
        std::optional<PixelRect> want;
    };
    const Case cases[] = {
        {"click inside", 1.0f, {20, 10}, {21, 11}, false, target},
        {"click in the margin", 1.0f, {4, 10}, {4, 10}, false, target},
        {"short drag is still a click", 1.0f, {20, 10}, {25, 15}, false, target},
        {"drag past 5 points", 1.0f, {20, 10}, {30, 22}, false, PixelRect{20, 10, 10, 12}},
        {"short drag out of the margin", 1.0f, {46, 10}, {48, 12}, false, PixelRect{46, 10, 2, 2}},
        {"5 points at scale 2 are 10 pixels", 2.0f, {20, 10}, {28, 12}, false, target},
        {"Shift does not square it", 1.0f, {20, 10}, {30, 14}, true, PixelRect{20, 10, 10, 4}},
        {"press outside the margin", 1.0f, {60, 30}, {70, 35}, false, PixelRect{60, 30, 10, 5}},
    };
    for (const auto& c : cases) {
        auto view = pattern_view();
        view.session.set_scale_factor(c.scale);
        view.selection.set_hover_target(target);
        RecordingHost host;
        ui::Modifiers modifiers;
        modifiers.shift = c.shift;
        capture_view_pointer_down(view, {c.press, ui::MouseButton::left, 1, modifiers}, host);
        capture_view_pointer_move(view, c.release, c.shift);
        capture_view_pointer_up(view, {c.release, ui::MouseButton::left, 1, modifiers}, host);
        EXPECT_EQ(selection_rect(view), c.want) << c.name;
        EXPECT_FALSE(view.pointer_press.target_hold()) << c.name;
        EXPECT_FALSE(view.pointer_press.active()) << c.name;
        EXPECT_TRUE(std::holds_alternative<std::monostate>(view.editing.editor().gesture)) << c.name;
    }
}

// Without a highlighted target the window under a press is probed: a release within 2 pixels
// selects it, a longer drag draws an area.
TEST(CapturePointer, AClickOnTheProbedWindowSelectsIt) {
    platform::TopLevelWindow window;
    window.rect = {-50, 15, 30, 20};  // canvas 10 … 40 × 5 … 25
    for (const auto& [release, want] : {std::pair<P, std::optional<PixelRect>>{{22, 12}, PixelRect{10, 5, 30, 20}},
                                        {{30, 18}, PixelRect{20, 10, 10, 8}}}) {
        auto view = pattern_view();
        view.session.set_window_list({window});
        RecordingHost host;
        capture_view_pointer_down(view, {{20, 10}, ui::MouseButton::left, 1, {}}, host);
        capture_view_pointer_move(view, release, false);
        capture_view_pointer_up(view, {release, ui::MouseButton::left, 1, {}}, host);
        EXPECT_EQ(selection_rect(view), want);
        EXPECT_FALSE(view.pointer_press.probed_target());
    }
}

// Over a chosen area a click of a drawing tool works in the area and never picks the window under
// it: the Text tool opens a text edit that keeps the keys, the Arrow waits for its end point.
TEST(CapturePointer, AToolClickInTheAreaKeepsTheArea) {
    brivanta::testing::start_offscreen_qt();  // text boxes are measured with the text engine
    platform::TopLevelWindow window;
    window.rect = {-50, 15, 30, 20};  // canvas 10 … 40 × 5 … 25
    const PixelRect area{0, 0, 100, 40};
    for (const auto tool : {annotation::Tool::Text, annotation::Tool::Arrow}) {
        SCOPED_TRACE(static_cast<int>(tool));
        auto view = pattern_view(area);
        view.session.set_window_list({window});
        view.editing.apply(annotation::editor_set_tool, tool);
        RecordingHost host;
        capture_view_pointer_down(view, {{20, 10}, ui::MouseButton::left, 1, {}}, host);
        capture_view_pointer_up(view, {{20, 10}, ui::MouseButton::left, 1, {}}, host);
        EXPECT_EQ(selection_rect(view), area);
        EXPECT_EQ(view.editing.editor().tool, tool);
        if (tool == annotation::Tool::Text) {
            ASSERT_TRUE(view.editing.editor().text_edit);
            EXPECT_FALSE(capture_view_key_down(view, {"h", "h", {}, false}, host).consumed) << "the letter is the text's";
            EXPECT_EQ(view.editing.editor().tool, annotation::Tool::Text);
        } else {
            EXPECT_TRUE(std::holds_alternative<annotation::ArrowSecondClickGesture>(view.editing.editor().gesture));
        }
    }
}

// The release of a press another handler of the window took is swallowed: the area press the
// view has under way is dropped and no click is kept; the next press clears the mark.
TEST(CapturePointer, AReleaseAfterAPressTakenElsewhereIsSwallowed) {
    auto view = pattern_view(PixelRect{10, 10, 70, 20});
    capture_view::testing::set_tool_alone(view.editing, annotation::Tool::Rectangle);
    RecordingHost host;
    view.pointer.mark_release_taken(0);
    EXPECT_FALSE(capture_view_pointer_up(view, {{30, 20}, ui::MouseButton::left, 1, {}}, host));
    EXPECT_FALSE(view.editing.previous_click());
    EXPECT_EQ(view.pointer.release_marks(), (std::array<bool, 2>{}));

    view.pointer.mark_release_taken(1);
    capture_view_pointer_down(view, {{30, 20}, ui::MouseButton::left, 1, {}}, host);
    EXPECT_EQ(view.pointer.release_marks(), (std::array<bool, 2>{}));
    capture_view_pointer_move(view, {50, 25}, false);
    capture_view_pointer_up(view, {{50, 25}, ui::MouseButton::left, 1, {}}, host);
    EXPECT_EQ(view.editing.editor().document.entries.size(), 1u) << "one rectangle, one history step";
}

// A drag that draws a new area records where it began until its release; moving or resizing an
// area, or drawing inside it, records nothing.
TEST(CapturePointer, ANewAreaDragRecordsItsOrigin) {
    struct Case {
        const char* name;
        std::optional<PixelRect> area;
        annotation::Tool tool;
        P press;
        std::optional<P> origin;
    };
    const Case cases[] = {
        {"new area", std::nullopt, annotation::Tool::Edit, {30, 12}, P{30, 12}},
        {"moving the area", PixelRect{20, 10, 40, 20}, annotation::Tool::Edit, {40, 20}, std::nullopt},
        {"resizing the area", PixelRect{20, 10, 40, 20}, annotation::Tool::Edit, {60, 20}, std::nullopt},
        {"drawing inside it", PixelRect{20, 10, 40, 20}, annotation::Tool::Rectangle, {30, 15}, std::nullopt},
    };
    for (const auto& c : cases) {
        auto view = pattern_view(c.area);
        capture_view::testing::set_tool_alone(view.editing, c.tool);
        RecordingHost host;
        capture_view_pointer_down(view, {c.press, ui::MouseButton::left, 1, {}}, host);
        capture_view_pointer_move(view, {c.press.x + 9, c.press.y + 7}, false);
        EXPECT_EQ(view.pointer_press.new_area_origin(), c.origin) << c.name;
        capture_view_pointer_up(view, {{c.press.x + 9, c.press.y + 7}, ui::MouseButton::left, 1, {}}, host);
        EXPECT_FALSE(view.pointer_press.new_area_origin()) << c.name;
    }
}

// The highlighted target is taken only while the view is settled and the target is what it would
// select; otherwise a press on it does nothing at all.
TEST(CapturePointer, TheTargetIsTakenOnlyWhenItIsTheResolvedSelection) {
    const PixelRect target{10, 5, 30, 20};
    EXPECT_TRUE(selection_matches_rect(pattern_view(target), target));
    EXPECT_FALSE(selection_matches_rect(pattern_view(PixelRect{10, 5, 30, 21}), target));
    auto hovered = pattern_view();
    hovered.selection.set_hover_target(target);
    EXPECT_TRUE(selection_matches_rect(hovered, target));
    hovered.popup.show(PopupKind::Help);
    EXPECT_FALSE(selection_matches_rect(hovered, target));
    hovered.popup.close();
    hovered.jobs.start_refresh(RefreshJob{});
    EXPECT_FALSE(selection_matches_rect(hovered, target));

    // A gesture still running (an arrow waiting for its end) keeps the press off the target.
    auto busy = pattern_view();
    busy.selection.set_hover_target(target);
    capture_view::testing::hold_gesture(busy.editing, annotation::ArrowSecondClickGesture{});
    RecordingHost host;
    EXPECT_TRUE(capture_view_pointer_down(busy, {{20, 10}, ui::MouseButton::left, 1, {}}, host));
    EXPECT_FALSE(busy.pointer_press.active());
    EXPECT_FALSE(busy.pointer_press.target_hold());
    EXPECT_FALSE(selection_rect(busy));
}

// While the pin is being made the canvas's presses are left to the window, and a release during a
// refresh finishes nothing; while the watermark field holds the keys a double click on the area
// confirms nothing.
TEST(CapturePointer, PressesWaitForThePinTheRefreshAndTheWatermarkField) {
    brivanta::testing::TempDataDir folder;
    RecordingHost host;
    auto pinning = pattern_view(PixelRect{20, 10, 60, 25});
    capture_view::testing::set_tool_alone(pinning.editing, annotation::Tool::Rectangle);
    pinning.jobs.start_handover();
    EXPECT_FALSE(capture_view_pointer_down(pinning, {{25, 15}, ui::MouseButton::left, 1, {}}, host));
    capture_view_pointer_move(pinning, {40, 25}, false);
    capture_view_pointer_up(pinning, {{40, 25}, ui::MouseButton::left, 1, {}}, host);
    EXPECT_TRUE(pinning.editing.editor().document.entries.empty());
    EXPECT_FALSE(pinning.pointer_press.active());

    auto refreshing = pattern_view(PixelRect{20, 10, 60, 25});
    capture_view::testing::set_tool_alone(refreshing.editing, annotation::Tool::Rectangle);
    capture_view_pointer_down(refreshing, {{25, 15}, ui::MouseButton::left, 1, {}}, host);
    capture_view_pointer_move(refreshing, {40, 25}, false);
    refreshing.jobs.start_refresh(RefreshJob{});
    EXPECT_FALSE(capture_view_pointer_up(refreshing, {{40, 25}, ui::MouseButton::left, 1, {}}, host));
    EXPECT_TRUE(refreshing.editing.editor().document.entries.empty());

    auto typing = pattern_view(PixelRect{10, 5, 60, 30});
    typing.session.hold(testing::held_session(folder.path()));
    typing.input_holds.set_watermark_focus(true);
    for (int click = 0; click < 2; ++click) {
        capture_view_pointer_down(typing, {{30, 15}, ui::MouseButton::left, 1, {}}, host);
        capture_view_pointer_up(typing, {{30, 15}, ui::MouseButton::left, 1, {}}, host);
    }
    EXPECT_FALSE(host.copied);
}

// Before an area exists the middle button pins the window drawn round the pointer; while the
// drawn frame has not reached the target yet, it pins nothing.
TEST(CapturePointer, TheMiddleButtonPinsTheWindowDrawnRoundThePointer) {
    const PixelRect target{10, 5, 30, 20};
    for (const bool drawn : {true, false}) {
        SCOPED_TRACE(drawn);
        auto view = pattern_view();
        view.selection.set_hover_target(target);
        view.selection.set_hover_frame(HoverFrame{drawn ? target : PixelRect{10, 5, 31, 20}, "window"});
        RecordingHost host;
        testing::present(view, host);
        EXPECT_TRUE(capture_view_pointer_down(view, {{20, 10}, ui::MouseButton::middle, 1, {}}, host));
        EXPECT_EQ(host.pin_commands, drawn ? 1 : 0);
        EXPECT_EQ(selection_rect(view), drawn ? std::optional(target) : std::nullopt);
    }
}

// A LocalFill stroke is filled from what lies under it when its button comes up, then committed
// as one history step.
TEST(CapturePointer, ALocalFillStrokeIsFilledAndCommittedAtItsRelease) {
    auto view = pattern_view(PixelRect{0, 0, 100, 40});
    capture_view::testing::set_tool_alone(view.editing, annotation::Tool::LocalFill);
    RecordingHost host;
    capture_view_pointer_down(view, {{20, 20}, ui::MouseButton::left, 1, {}}, host);
    for (int x = 22; x <= 40; x += 2) capture_view_pointer_move(view, {x, 20}, false);
    ASSERT_TRUE(annotation::editor_pending_local_fill(view.editing.editor()));
    capture_view_pointer_up(view, {{40, 20}, ui::MouseButton::left, 1, {}}, host);
    EXPECT_FALSE(annotation::editor_pending_local_fill(view.editing.editor()));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(view.editing.editor().gesture));
    ASSERT_EQ(view.editing.editor().document.entries.size(), 1u);
    EXPECT_EQ(view.editing.editor().document.entries[0].object.tool, annotation::Tool::LocalFill);
    EXPECT_TRUE(view.output.status_message().empty()) << view.output.status_message();
}

// A press the first surface received counts from its own time: a live press soon after it makes
// a double click on the area (which confirms the capture); one long after it does not.
TEST(CapturePointer, AHandedOverPressCountsFromWhenTheSurfaceGotIt) {
    brivanta::testing::TempDataDir folder;
    for (const auto& [age, confirms] : {std::pair{std::chrono::milliseconds(100), true}, {std::chrono::milliseconds(2000), false}}) {
        auto view = pattern_view(PixelRect{10, 5, 60, 30});
        view.session.hold(testing::held_session(folder.path()));
        RecordingHost host;
        const auto received = core::qpc_now() - std::chrono::nanoseconds(age).count();
        view.replay.hold_first_surface_press(FirstSurfacePress{{30, 15}, received});
        capture_view_pointer_down(view, {{30, 15}, ui::MouseButton::left, 1, {}}, host);
        EXPECT_FALSE(view.replay.first_surface_press());
        capture_view_pointer_up(view, {{30, 15}, ui::MouseButton::left, 1, {}}, host);
        capture_view_pointer_down(view, {{31, 15}, ui::MouseButton::left, 1, {}}, host);
        EXPECT_EQ(host.copied.has_value(), confirms) << age.count();
        view.session.drop_lock();
    }
}

// Every area press (on the highlighted target, a new area, the area itself) takes over what the
// pointer hovers: it restarts the window's control probe, so an answer for the hover before it is
// known stale.
TEST(CapturePointer, AnAreaPressRestartsTheControlProbe) {
    struct Case {
        const char* name;
        std::optional<PixelRect> area, target;
    };
    const Case cases[] = {
        {"on the highlighted target", std::nullopt, PixelRect{10, 5, 30, 20}},
        {"a new area", std::nullopt, std::nullopt},
        {"inside the area", PixelRect{0, 0, 60, 40}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = pattern_view(c.area);
        view.selection.set_hover_target(c.target);
        RecordingHost host;
        const auto generation = view.selection.hover_generation();
        capture_view_pointer_down(view, {{20, 10}, ui::MouseButton::left, 1, {}}, host);
        EXPECT_EQ(view.selection.control_probe_restarts(), 1u);
        EXPECT_GT(view.selection.hover_generation(), generation);
    }
}

}  // namespace
}  // namespace brivanta::capture_view
