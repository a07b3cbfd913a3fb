#include <gtest/gtest.h>

#include <variant>

#include "annotation/document.hpp"
#include "capture_view/capture_pointer.hpp"
#include "capture_view/editor_setup.hpp"
#include "capture_view/pen_points.hpp"
#include "view_fixture.hpp"

namespace brivanta::capture_view {
namespace {

using testing::pattern_view;
using testing::RecordingHost;

// A fast Pen stroke from (10, 10) to (40, 20) whose one move event arrives at its end: the
// positions the window system coalesced come back from the pointer history and join the stroke
// in order, before the move's own point.
TEST(PenPoints, AFastStrokeKeepsThePositionsCoalescedBetweenTwoMoves) {
    auto view = pattern_view(PixelRect{0, 0, 100, 40});
    capture_view::testing::set_tool_alone(view.editing, annotation::Tool::Pen);
    RecordingHost host;
    capture_view_pointer_down(view, {{10, 10}, ui::MouseButton::left, 1, {}}, host);
    record_pen_anchor(view, {10, 10}, 100, host);
    ASSERT_TRUE(view.pointer.pen_cursor().valid);
    host.pen_history = {{{40, 20}, 130}, {{31, 18}, 120}, {{20, 12}, 110}, {{10, 10}, 100}};
    feed_coalesced_pen_points(view, {40, 20}, 130, host);
    capture_view_pointer_move(view, {40, 20}, false);
    host.pen_history = {{{40, 20}, 140}, {{40, 20}, 130}};
    feed_coalesced_pen_points(view, {40, 20}, 140, host);
    capture_view_pointer_up(view, {{40, 20}, ui::MouseButton::left, 1, {}}, host);
    const auto objects = annotation::document_objects(view.editing.editor().document);
    ASSERT_EQ(objects.size(), 1u);
    const std::vector<annotation::Point> want = {{10, 10}, {20, 12}, {31, 18}, {40, 20}};
    EXPECT_EQ(objects[0].points, want);
}

// Only a Pen stroke asks for the history: another tool's drag, or a press that began no stroke,
// leaves the cursor unset.
TEST(PenPoints, OtherGesturesTakeNoPointsFromTheHistory) {
    auto view = pattern_view(PixelRect{0, 0, 100, 40});
    capture_view::testing::set_tool_alone(view.editing, annotation::Tool::Rectangle);
    RecordingHost host;
    host.pen_history = {{{40, 20}, 130}, {{20, 12}, 110}, {{10, 10}, 100}};
    capture_view_pointer_down(view, {{10, 10}, ui::MouseButton::left, 1, {}}, host);
    record_pen_anchor(view, {10, 10}, 100, host);
    EXPECT_FALSE(view.pointer.pen_cursor().valid);
    feed_coalesced_pen_points(view, {40, 20}, 130, host);
    capture_view_pointer_move(view, {40, 20}, false);
    capture_view_pointer_up(view, {{40, 20}, ui::MouseButton::left, 1, {}}, host);
    const auto objects = annotation::document_objects(view.editing.editor().document);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].points.size(), 2u);
}

}  // namespace
}  // namespace brivanta::capture_view
