#include <gtest/gtest.h>

#include "canvas/hover_target.hpp"

namespace brivanta::canvas {
namespace {

TEST(HoverTarget, PendingScreenAreaFirstThenDetection) {
    HoverInput in{.canvas_width = 3840, .canvas_height = 1080};
    in.pending_area = image::PixelRect{1920, 0, 1920, 1080};
    in.detected = HoverTarget{"窗口", {100, 100, 300, 200}};
    auto d = decide_hover_target(in);
    ASSERT_TRUE(d.target);
    EXPECT_EQ(d.target->label, "屏幕范围");
    EXPECT_EQ(d.target->rect, (image::PixelRect{1920, 0, 1920, 1080}));
    EXPECT_TRUE(d.reset_control_hover);

    in.pending_area.reset();
    d = decide_hover_target(in);
    EXPECT_TRUE(d.ask_detection);
    ASSERT_TRUE(d.target);
    EXPECT_EQ(d.target->label, "窗口");
}

TEST(HoverTarget, NoneWhileBusyOrPartlyOffTheCanvas) {
    const HoverTarget window{"窗口", {100, 100, 300, 200}};
    const auto with = [&](auto change) {
        HoverInput in{.detected = window, .canvas_width = 1920, .canvas_height = 1080};
        change(in);
        return decide_hover_target(in);
    };
    for (const auto& d : {with([](HoverInput& in) { in.has_selection = true; }),
                          with([](HoverInput& in) { in.view_transform = true; }),
                          with([](HoverInput& in) { in.pin_editing = true; }),
                          with([](HoverInput& in) { in.editor_idle = false; }),
                          with([](HoverInput& in) { in.text_edit = true; }),
                          with([](HoverInput& in) { in.area_assist = true; })}) {
        EXPECT_FALSE(d.target);
        EXPECT_TRUE(d.reset_control_hover);
    }
    // A window reaching past the canvas is no target; one wholly inside is.
    EXPECT_FALSE(with([](HoverInput& in) { in.detected->rect = {1800, 100, 300, 200}; }).target);
    EXPECT_TRUE(with([](HoverInput& in) { in.detected->rect = {1620, 880, 300, 200}; }).target);
}

}  // namespace
}  // namespace brivanta::canvas
