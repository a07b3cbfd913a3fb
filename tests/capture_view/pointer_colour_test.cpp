/*
 * Checks two things that depend on where the pointer is: copying the colour under it as text, and
 * tracking the control it hovers over. The expected colour comes from the same pattern that fills
 * the view, so the frozen pixels are compared with a known source. The host records copies instead
 * of touching the clipboard, and the view's status message is read beside it. Hover changes are
 * followed through a generation counter and through the press hold that depends on the target.
 */
#include <gtest/gtest.h>

#include "capture_view/capture_keyboard.hpp"
#include "capture_view/hover_target.hpp"
#include "capture_view/pointer_colour.hpp"
#include "view_fixture.hpp"

namespace brivanta::capture_view {
namespace {

using testing::pattern_channel;

// The pattern's channels in memory are blue, green, red: the colour is red, green, blue.
std::uint32_t pattern_colour(std::uint32_t x, std::uint32_t y) {
    return (std::uint32_t{pattern_channel(x, y, 2)} << 16) | (std::uint32_t{pattern_channel(x, y, 1)} << 8) |
           pattern_channel(x, y, 0);
}

TEST(PointerColour, CReadsTheFrozenPixelOnBothScreens) {
    // A new view and host for each point keep the first copy and its status message from
    // satisfying the second round.
    for (const core::Point<std::int32_t> at : {core::Point<std::int32_t>{7, 3}, {73, 29}}) {
        auto view = testing::pattern_view();
        view.pointer.move_to(at);
        testing::RecordingHost host;
        const auto outcome = capture_view_key_down(view, {"c", "c", {}, false}, host);
        EXPECT_TRUE(outcome.consumed);
        const auto want = colour_text(pattern_colour(static_cast<std::uint32_t>(at.x), static_cast<std::uint32_t>(at.y)));
        ASSERT_TRUE(host.copied_text);
        EXPECT_EQ(*host.copied_text, want);
        EXPECT_EQ(view.output.status_message(), "已复制颜色 " + want);
    }
    // Leading zeros must stay: red 0x0A is written as "0A", so the text has six digits.
    EXPECT_EQ(colour_text(0x0A0B0C), "#0A0B0C");
}

TEST(PointerColour, OffTheCanvasNothingIsCopied) {
    auto view = testing::pattern_view();
    view.pointer.move_to({100, 5});
    testing::RecordingHost host;
    for (const bool magnifier : {true, false}) {
        view.switches.set_magnifier(magnifier);
        EXPECT_FALSE(copy_pointer_colour(view, host));
        EXPECT_FALSE(host.copied_text);
        EXPECT_TRUE(view.output.status_message().empty());
    }
}

TEST(HoverTarget, OnlyAChangeInsideTheCanvasCounts) {
    auto view = testing::pattern_view();
    const auto generation = view.selection.hover_generation();
    EXPECT_TRUE(set_capture_hover_target(view, PixelRect{2, 3, 20, 10}));
    // The hold starts after the target is set, so the repeated call below can show that an
    // unchanged target leaves it alone.
    view.pointer_press.begin_on_target({2, 3}, {2, 3, 20, 10});
    EXPECT_FALSE(set_capture_hover_target(view, PixelRect{2, 3, 20, 10}));  // the same control
    EXPECT_TRUE(view.pointer_press.target_hold());
    EXPECT_EQ(view.selection.hover_generation(), generation + 1);
    EXPECT_TRUE(set_capture_hover_target(view, PixelRect{90, 3, 20, 10}));  // past the right edge: none
    EXPECT_FALSE(view.selection.hover_target());
    EXPECT_FALSE(view.pointer_press.target_hold());
    EXPECT_EQ(view.selection.hover_generation(), generation + 2);
    // The target is already none, so clearing it again is no change.
    EXPECT_FALSE(set_capture_hover_target(view, std::nullopt));
}

}  // namespace
}  // namespace brivanta::capture_view
