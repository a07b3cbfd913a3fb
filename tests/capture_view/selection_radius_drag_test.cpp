#include "capture_view/selection_radius_drag.hpp"

#include <gtest/gtest.h>

#include "annotation/editor/operations.hpp"
#include "capture_view/view_fixture.hpp"

// Rounding the finish by dragging a corner handle of the selection: half the travel along the
// corner's inward diagonal, whole pixels, between 0 and 60 and half the area's shorter side.
namespace brivanta::capture_view {
namespace {

TEST(SelectionRadiusDrag, TheRadiusFollowsHalfTheTravelAlongTheCornersDiagonal) {
    struct Case {
        std::uint8_t corner;
        core::PointF to;  // from a press at (50, 20)
        float radius;
        const char* what;
    };
    // The area is 80 × 30: half its shorter side is 15.
    const Case cases[] = {
        {0, {56, 24}, 5, "top-left, inward: (6 + 4) / 2"},
        {1, {44, 24}, 5, "top-right turns x round: (6 + 4) / 2"},
        {2, {44, 16}, 5, "bottom-right, both turned"},
        {3, {56, 16}, 5, "bottom-left turns y round"},
        {1, {56, 24}, 0, "top-right dragged outward along x cancels the inward y"},
        {0, {45, 14}, 0, "outward stops at 0"},
        {0, {90, 60}, 15, "at most half the shorter side"},
        {0, {53, 22}, 3, "whole pixels: 2.5 rounds to 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto view = testing::pattern_view(image::PixelRect{10, 5, 80, 30});
        ASSERT_TRUE(begin_selection_radius_drag(view, c.corner, {50, 20}));
        (void)move_selection_radius_drag(view, c.to);
        EXPECT_EQ(view.output.finish_style().corner != 0, c.radius > 0);
        if (c.radius > 0) {
            EXPECT_FLOAT_EQ(view.output.finish_style().corner_radius, c.radius);
        }
        end_selection_radius_drag(view);
        EXPECT_FALSE(view.selection.radius_drag());
    }
}

// The drag starts from the radius the finish has, and 60 caps it on a large area.
TEST(SelectionRadiusDrag, StartsFromTheCurrentRadiusAndStopsAtSixty) {
    CaptureViewInput input;
    input.source.canvas = {0, 0, 400, 300};
    input.source.images = {{testing::pattern_screen(0, 400, 300), {0, 0, 400, 300}}};
    input.screens = {{0, 0, 400, 300}};
    input.initial_area = image::PixelRect{0, 0, 300, 200};
    input.settings = settings::default_settings({});
    auto view = new_capture_view(std::move(input));
    auto rounded = view.output.finish_style();
    rounded.corner = 1;
    rounded.corner_radius = 20;
    view.output.set_finish_style(rounded);
    ASSERT_TRUE(begin_selection_radius_drag(view, 0, {10, 10}));
    (void)move_selection_radius_drag(view, {20, 10});
    EXPECT_FLOAT_EQ(view.output.finish_style().corner_radius, 25);
    (void)move_selection_radius_drag(view, {200, 190});
    EXPECT_FLOAT_EQ(view.output.finish_style().corner_radius, 60);
}

// The handles are offered only with the Crop tool, an area, nothing open and a calm editor.
TEST(SelectionRadiusDrag, OfferedOnlyToTheCropToolAtRest) {
    auto view = testing::pattern_view(image::PixelRect{10, 5, 80, 30});
    EXPECT_TRUE(selection_radius_handles_allowed(view));
    view.popup.show(PopupKind::Finish);
    EXPECT_FALSE(selection_radius_handles_allowed(view));
    EXPECT_FALSE(begin_selection_radius_drag(view, 0, {20, 20}));
    view.popup.close();
    view.editing.apply(annotation::editor_set_tool, annotation::Tool::Rectangle);
    EXPECT_FALSE(selection_radius_handles_allowed(view));
    view.editing.apply(annotation::editor_set_tool, annotation::Tool::Crop);
    set_selection(view, std::nullopt);
    EXPECT_FALSE(selection_radius_handles_allowed(view));
    EXPECT_FALSE(move_selection_radius_drag(view, {0, 0})) << "no drag runs";
}

}  // namespace
}  // namespace brivanta::capture_view
