/*
 * Checks which area a capture starts with, given a quick action's source or, without a recipe, the
 * fullscreen options. Results are relative to the desktop's top-left corner, so the whole desktop
 * starts at (0, 0) although its global origin is negative. An empty result means there is no
 * initial area.
 */
#include <gtest/gtest.h>

#include "capture_view/initial_area.hpp"

namespace brivanta::capture_view {
namespace {

using image::PixelRect;

// No source leaves the recipe unset, which is not the same as source 0: only then do the options
// decide.
InitialAreaRequest request(std::optional<std::uint8_t> source) {
    InitialAreaRequest r;
    if (source) {
        settings::QuickActionRecipe recipe;
        recipe.source = *source;
        r.recipe = recipe;
    }
    r.desktop = {-1920, -200, 3840, 1280};
    r.current_screen = {1920, 200, 1920, 1080};
    r.last_region = [] { return PixelRect{5, 6, 70, 80}; };
    return r;
}

TEST(InitialArea, ByTheQuickActionsSource) {
    EXPECT_FALSE(initial_capture_area(request(0)));
    EXPECT_EQ(initial_capture_area(request(1)), (PixelRect{5, 6, 70, 80}));
    EXPECT_EQ(initial_capture_area(request(2)), (PixelRect{1920, 200, 1920, 1080}));
    EXPECT_EQ(initial_capture_area(request(3)), (PixelRect{0, 0, 3840, 1280}));
    auto no_region = request(1);
    no_region.last_region = [] { return std::optional<PixelRect>{}; };  // a changed monitor layout
    EXPECT_FALSE(initial_capture_area(no_region));
}

TEST(InitialArea, AWindowGivesOnlyItsVisiblePart) {
    auto partly = request(4);
    partly.window = core::DesktopRect{-2000, 900, 400, 300};  // off the desktop's left and bottom
    // Relative to the desktop the window starts at (-80, 1100). Clipping cuts 80 from its width of
    // 400, and the bottom edge at 1280 leaves 180 of its height.
    EXPECT_EQ(initial_capture_area(partly), (PixelRect{0, 1100, 320, 180}));
    auto off = request(4);
    // Its left edge lands at 2000 + 1920 = 3920, beyond the desktop's width of 3840, so nothing is
    // visible.
    off.window = core::DesktopRect{2000, 0, 100, 100};
    EXPECT_FALSE(initial_capture_area(off));
    EXPECT_FALSE(initial_capture_area(request(4)));  // no window found
}

TEST(InitialArea, WithoutAQuickActionTheOptionsDecide) {
    auto both = request(std::nullopt);
    both.fullscreen = true;
    both.all_screens = true;
    // With both options set, all screens win over the current one.
    EXPECT_EQ(initial_capture_area(both), (PixelRect{0, 0, 3840, 1280}));
    auto screen = request(std::nullopt);
    screen.fullscreen = true;
    EXPECT_EQ(initial_capture_area(screen), (PixelRect{1920, 200, 1920, 1080}));
    EXPECT_FALSE(initial_capture_area(request(std::nullopt)));
}

}  // namespace
}  // namespace brivanta::capture_view
