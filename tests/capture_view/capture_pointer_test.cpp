#include <gtest/gtest.h>

#include "capture_view/capture_pointer.hpp"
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
    EXPECT_FALSE(capture_view_pointer_move(view, {12, 6}, true));  // within the drag threshold
    capture_view_pointer_move(view, {40, 25}, true);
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
    capture_view_pointer_move(view, {30, 20}, true);
    capture_view_pointer_up(view, {{30, 20}, ui::MouseButton::left, 1, {}}, host);
    ASSERT_EQ(annotation::document_objects(view.editor.document).size(), 1u);
    EXPECT_EQ(selection_rect(view), (PixelRect{0, 0, 60, 40}));
}

}  // namespace
}  // namespace brivanta::capture_view
