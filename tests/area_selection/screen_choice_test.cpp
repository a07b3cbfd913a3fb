#include "area_selection/screen_choice.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace brivanta::area_selection {
namespace {

// Two screens of different sizes with a gap between them, the second lower than the first.
const std::vector<image::PixelRect> kScreens{{0, 0, 800, 600}, {900, 100, 1000, 700}};
constexpr Area kCanvas{0, 0, 1900, 800};

TEST(ScreenChoice, SelectAllTakesTheNearestScreenThenTheWholeCanvas) {
    struct Case {
        const char* name;
        Pixel pointer;
        std::optional<image::PixelRect> current;
        image::PixelRect expected;
    };
    const Case cases[] = {
        {"on the second", {1000, 500}, std::nullopt, kScreens[1]},
        // In the gap, 30 pixels right of the first screen's last column and 71 left of the second.
        {"in the gap, nearer the first", {829, 300}, std::nullopt, kScreens[0]},
        {"below the first, nearer the second", {850, 760}, std::nullopt, kScreens[1]},
        {"the screen again", {1000, 500}, kScreens[1], {0, 0, 1900, 800}},
        {"the screen within a pixel", {1000, 500}, image::PixelRect{901, 99, 999, 701}, {0, 0, 1900, 800}},
        {"two pixels off", {1000, 500}, image::PixelRect{902, 100, 1000, 700}, kScreens[1]},
        {"another rectangle", {1000, 500}, image::PixelRect{10, 10, 50, 50}, kScreens[1]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(screen_or_whole_canvas(kScreens, kCanvas, c.pointer, c.current), c.expected);
    }
    // Equally far (51 pixels) from two screens: the first listed.
    const std::vector<image::PixelRect> apart{{201, 0, 100, 100}, {0, 0, 100, 100}};
    EXPECT_EQ(screen_or_whole_canvas(apart, {0, 0, 301, 100}, {150, 50}, std::nullopt), apart[0]);
}

TEST(ScreenChoice, TheScreenAtAPointHasHalfOpenEdges) {
    EXPECT_EQ(screen_at(kScreens, {799, 599}), std::optional<std::size_t>(0));
    EXPECT_EQ(screen_at(kScreens, {800, 300}), std::nullopt);
    EXPECT_EQ(screen_at(kScreens, {900, 100}), std::optional<std::size_t>(1));
    EXPECT_EQ(screen_at(kScreens, {1000, 99}), std::nullopt);
    EXPECT_EQ(screen_at(kScreens, {-1, 10}), std::nullopt);
}

}  // namespace
}  // namespace brivanta::area_selection
