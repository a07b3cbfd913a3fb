#include <gtest/gtest.h>

#include <chrono>

#include "annotation/editor/selection_ops.hpp"
#include "annotation/editor/style_step.hpp"
#include "annotation/object_geometry.hpp"
#include "capture_view/capture_wheel.hpp"
#include "capture_view/editor_setup.hpp"
#include "view_fixture.hpp"

namespace brivanta::capture_view {
namespace {

using namespace std::chrono_literals;
using annotation::StyleStepKind;
using annotation::Tool;
using testing::pattern_view;
using testing::RecordingHost;
using P = core::Point<std::int32_t>;

CaptureWheel turn(P pixel, float notches, ui::Modifiers modifiers = {}) { return {pixel, notches, modifiers}; }

// Over the area the wheel grows or shrinks it while nothing else is going on; a tool that steps a
// style value takes the wheel there instead; outside the area the wheel does nothing.
TEST(CaptureWheel, WhatTheWheelActsOn) {
    struct Case {
        const char* name;
        Tool tool;
        P pixel;
        ui::Modifiers modifiers;
        bool drag_busy;
        std::uint8_t want;
    };
    const auto style = [](StyleStepKind kind) { return static_cast<std::uint8_t>(kind); };
    const Case cases[] = {
        {"crop inside", Tool::Crop, {30, 20}, {}, false, kWheelTargetArea},
        {"edit inside", Tool::Edit, {30, 20}, {}, false, kWheelTargetArea},
        {"edit outside", Tool::Edit, {5, 5}, {}, false, kWheelTargetNone},
        {"off the canvas", Tool::Edit, {150, 20}, {}, false, kWheelTargetNone},
        {"ctrl over the area", Tool::Edit, {30, 20}, {.control = true}, false, kWheelTargetNone},
        {"while a press holds the area", Tool::Edit, {30, 20}, {}, true, kWheelTargetNone},
        {"rectangle: its width", Tool::Rectangle, {30, 20}, {}, false, style(StyleStepKind::Width)},
        {"mosaic with ctrl: its blocks", Tool::Mosaic, {30, 20}, {.control = true}, false, style(StyleStepKind::BlockSize)},
        {"text: its font size", Tool::Text, {30, 20}, {}, false, style(StyleStepKind::FontSize)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = pattern_view(PixelRect{20, 10, 40, 20});
        capture_view::testing::set_tool_alone(view.editing, c.tool);
        EXPECT_EQ(wheel_target_at_pointer(view.editing.editor(), c.pixel, c.modifiers.shift, c.modifiers.control, c.drag_busy, false),
                  c.want);
    }
}

// Each whole notch grows the area by a pixel on every side; half notches add up within one wheel
// gesture; a turn towards the user shrinks it.
TEST(CaptureWheel, TheWheelOverTheAreaGrowsAndShrinksIt) {
    auto view = pattern_view(PixelRect{20, 10, 40, 20});
    capture_view::testing::set_tool_alone(view.editing, Tool::Edit);
    RecordingHost host;
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(capture_view_scroll_wheel(view, turn({30, 20}, 2), t0, host));
    EXPECT_EQ(selection_rect(view), (PixelRect{18, 8, 44, 24}));
    EXPECT_FALSE(capture_view_scroll_wheel(view, turn({30, 20}, 0.5f), t0 + 10ms, host));
    EXPECT_TRUE(capture_view_scroll_wheel(view, turn({30, 20}, 0.5f), t0 + 20ms, host));
    EXPECT_EQ(selection_rect(view), (PixelRect{17, 7, 46, 26}));
    EXPECT_TRUE(capture_view_scroll_wheel(view, turn({30, 20}, -3), t0 + 30ms, host));
    EXPECT_EQ(selection_rect(view), (PixelRect{20, 10, 40, 20}));
    // Outside the area, and while a popup is open, nothing changes.
    EXPECT_FALSE(capture_view_scroll_wheel(view, turn({5, 5}, 2), t0 + 40ms, host));
    view.popup.show(PopupKind::Width);
    EXPECT_FALSE(capture_view_scroll_wheel(view, turn({30, 20}, 2), t0 + 50ms, host));
    EXPECT_EQ(selection_rect(view), (PixelRect{20, 10, 40, 20}));
    EXPECT_TRUE(host.control_layer_steps.empty());
}

// With the Edit tool and an object selected the wheel steps that object's width, as one history
// step for the whole wheel gesture.
TEST(CaptureWheel, TheWheelStepsTheFocusedObjectsStyleAsOneStep) {
    auto view = pattern_view(PixelRect{0, 0, 100, 40});
    auto object = annotation::new_annotation_object(Tool::Rectangle, {10, 10}, annotation::tool_default_style(Tool::Rectangle));
    annotation::annotation_push_point(object, {40, 30});
    const auto id = view.editing.apply(annotation::editor_insert_object, object);
    capture_view::testing::set_tool_alone(view.editing, Tool::Edit);
    view.editing.apply(annotation::editor_select_in_scope, id);
    const float width = view.editing.editor().document.entries[0].object.style.width;
    const auto steps = view.editing.editor().document.undo_stack.size();
    RecordingHost host;
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(capture_view_scroll_wheel(view, turn({50, 20}, 1), t0, host));
    EXPECT_TRUE(capture_view_scroll_wheel(view, turn({50, 20}, 1), t0 + 50ms, host));
    EXPECT_GT(view.editing.editor().document.entries[0].object.style.width, width);
    EXPECT_EQ(view.editing.editor().document.undo_stack.size(), steps + 1);
    EXPECT_EQ(selection_rect(view), (PixelRect{0, 0, 100, 40}));
}

// Before an area the wheel walks the control layers of the hovered window.
TEST(CaptureWheel, BeforeAnAreaTheWheelWalksTheControlLayers) {
    auto view = pattern_view();
    RecordingHost host;
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(capture_view_scroll_wheel(view, turn({30, 20}, -1), t0, host));
    host.control_layers_take_wheel = false;
    EXPECT_FALSE(capture_view_scroll_wheel(view, turn({30, 20}, 1), t0 + 10ms, host));
    EXPECT_EQ(host.control_layer_steps, (std::vector<float>{-1, 1}));
    EXPECT_EQ(view.pointer.position(), (P{30, 20}));
    view.jobs.start_refresh(RefreshJob{});
    EXPECT_FALSE(capture_view_scroll_wheel(view, turn({30, 20}, 1), t0 + 20ms, host));
    EXPECT_EQ(host.control_layer_steps.size(), 2u);
}

}  // namespace
}  // namespace brivanta::capture_view
