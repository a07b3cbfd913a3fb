/*
 * Checks the arithmetic on screen layouts: extremes, snapping, scaling to logical units, refreshed
 * pixels, generated fixture images, the starting capture area and the screen at a point. The
 * layouts and pixel buffers are small and made up, so no display is needed. Points on the shared
 * edge of two screens go to the right-hand one.
 */
#include <array>
#include <limits>

#include <gtest/gtest.h>

#include "grab/screen_layout.hpp"

namespace brivanta::grab {
namespace {

const ScreenLayout kTwoScreens{0, 0, 3840, 1080, {{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}}};

TEST(ScreenLayoutOps, ExtremesSumIn64Bits) {
    const std::array<core::DesktopRect, 1> rects = {core::DesktopRect{2'147'483'000, 0, 4'000'000'000u, 1}};
    // The seeds are the far ends of the range, so the first rectangle replaces each of them. The
    // right edge comes to 6,147,483,000, more than 32 bits can hold.
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    const auto e = rect_extremes(rects, {kMax, kMax, -kMax, -kMax});
    EXPECT_EQ(e.right, 2'147'483'000ll + 4'000'000'000ll);
}

TEST(ScreenLayoutOps, SnapsOnlyWhenSeveralWholeScreensAreCovered) {
    struct Case { const char* name; core::DesktopRect candidate; std::int32_t px, py; core::DesktopRect want; };
    // Pointer x = 2000 lies in the second screen, which begins at 1920. With the pointer outside
    // both screens the candidate stays as it was, and so does a width of 2880, which covers only
    // one whole screen.
    const Case cases[] = {
        {"both covered, pointer right", {0, 0, 3840, 1080}, 2000, 10, {1920, 0, 1920, 1080}},
        {"both covered, pointer outside", {0, 0, 3840, 1080}, -5, 10, {0, 0, 3840, 1080}},
        {"one and a half", {0, 0, 2880, 1080}, 10, 10, {0, 0, 2880, 1080}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(snap_to_covered_monitor(c.candidate, kTwoScreens, c.px, c.py), c.want);
    }
}

TEST(ScreenLayoutOps, PhysicalToLogical) {
    EXPECT_EQ(physical_to_logical_rect({300, 150, 600, 300}, 1000, 1000, 1.5f), (LogicalRect{200, 100, 400, 200}));
    // The limit applies after the division, in logical units: 300 / 1.5 = 200 and 600 / 1.5 = 400
    // end at 600, so a limit of 500 cuts the width to 300.
    EXPECT_EQ(physical_to_logical_rect({300, 150, 600, 300}, 500, 1000, 1.5f), (LogicalRect{200, 100, 300, 200}));
    EXPECT_FALSE(physical_to_logical_rect({300, 150, 600, 300}, 1000, 1000, 0.0f));
    // Nothing is left of a rectangle that starts past the limit.
    EXPECT_FALSE(physical_to_logical_rect({2000, 0, 10, 10}, 1000, 1000, 1.0f));
}

TEST(ScreenLayoutOps, RefreshedPixelsAreCheckedScreenByScreen) {
    std::vector<FrozenDesktop> screens;
    screens.push_back(*FrozenDesktop::create({0, 0, 2, 1}, std::vector<std::uint8_t>(8)));
    screens.push_back(*FrozenDesktop::create({2, 0, 1, 1}, std::vector<std::uint8_t>(4)));
    const ScreenLayout good{0, 0, 3, 1, {{0, 0, 2, 1}, {2, 0, 1, 1}}};
    EXPECT_EQ(refreshed_screen_pixels(screens, good)->size(), 2u);
    // The second screen now needs 2 × 1 × 4 = 8 bytes and has 4. One mismatch refuses the whole
    // set, although the first screen still fits.
    const ScreenLayout wider_second{0, 0, 4, 1, {{0, 0, 2, 1}, {2, 0, 2, 1}}};
    const auto refused = refreshed_screen_pixels(screens, wider_second);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().en, "Refreshed capture pixel sizes do not match");
}

TEST(ScreenLayoutOps, DiagonalFixtureRunsOnAcrossScreens) {
    const ScreenLayout layout{0, 0, 20, 2, {{0, 0, 10, 2}, {10, 0, 10, 2}}};
    const auto images = fixture_screen_images(layout, 5, 0, FixtureFill::Diagonal);
    ASSERT_EQ(images.size(), 2u);
    // The offset 5 moves the image from 10 to 15; the pattern itself is not shifted.
    EXPECT_EQ(images[1].x, 15);
    // Row 1 across both screens is one pattern: black where (1 × 3 + column) mod 7 < 3.
    for (std::uint32_t column = 0; column < 20; ++column) {
        const auto& image = *images[column / 10].image;
        // Each image is 10 pixels wide, so its row 1 starts at pixel 10. Column 10 is the first
        // pixel of the second image: (3 + 10) mod 7 = 6, so it is white.
        const std::uint8_t blue = image.pixels[(10 + column % 10) * 4];
        EXPECT_EQ(blue, (3 + column) % 7 < 3 ? 0x00 : 0xFF) << column;
    }
}

TEST(ScreenLayoutOps, PicksTheStartingCaptureArea) {
    const image::PixelRect canvas{0, 0, 3840, 1080};
    const auto& screens = kTwoScreens.screens;
    using Pointer = std::optional<std::pair<std::int32_t, std::int32_t>>;
    // Here 0 as first argument takes the screen under the pointer and so needs one, 1 takes the
    // whole canvas with a given screen index, and 2 gives nothing. Index 2 is out of range for two
    // screens.
    EXPECT_EQ(pick_screen_area(0, canvas, screens, Pointer({1920, 5}), 0), (PickedArea{{1920, 0, 1920, 1080}, 1}));
    EXPECT_FALSE(pick_screen_area(0, canvas, screens, std::nullopt, 0));
    EXPECT_EQ(pick_screen_area(1, canvas, screens, std::nullopt, 1), (PickedArea{canvas, 1}));
    EXPECT_FALSE(pick_screen_area(1, canvas, screens, std::nullopt, 2));
    EXPECT_FALSE(pick_screen_area(2, canvas, screens, Pointer({5, 5}), 0));
}

TEST(ScreenLayoutOps, FrozenScreenAtPointUsesHalfOpenEdges) {
    std::vector<FrozenDesktop> frozen_screens;
    // 10 × 5 pixels of four bytes make the 200 bytes.
    frozen_screens.push_back(*FrozenDesktop::create({-10, 0, 10, 5}, std::vector<std::uint8_t>(200)));
    frozen_screens.push_back(*FrozenDesktop::create({0, 0, 10, 5}, std::vector<std::uint8_t>(200)));
    const auto frozen = build_frozen_screens(std::move(frozen_screens), 5, 1, 0);
    ASSERT_TRUE(frozen);
    EXPECT_EQ(frozen_screen_index_at(*frozen, 9, 0), 0u);
    // Points count from the left edge of all the screens, so 10 is desktop x = 0, where the second
    // screen begins.
    EXPECT_EQ(frozen_screen_index_at(*frozen, 10, 0), 1u);
    EXPECT_EQ(frozen_screen_index_at(*frozen, 50, 50), frozen->cursor_screen);
}

}  // namespace
}  // namespace brivanta::grab
