/*
 * Checks how a canvas source maps points and rectangles to screens, for frozen desktops and for
 * single images. The frozen source is built from two touching screens, so its lookups show both
 * the shared edge and the fallback to the cursor's screen. The image tests cover a reduced source
 * and a plain one, each acting as a single screen.
 */
#include "canvas/source/source_screens.hpp"

#include <gtest/gtest.h>

namespace brivanta::canvas {
namespace {

BgraImage filled(std::uint32_t width, std::uint32_t height) {
    BgraImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<std::size_t>(width) * height * 4, 200);
    return image;
}

// Two screens side by side, the left one at a negative origin; the cursor was on the right one.
SourceWithPreviews two_frozen_screens() {
    std::vector<grab::FrozenDesktop> screens;
    for (const std::int32_t x : {-40, 0}) {
        // Each screen needs 40 × 30 × 4 = 4800 bytes of pixels.
        screens.push_back(grab::FrozenDesktop::create({x, 0, 40, 30}, std::vector<std::uint8_t>(40 * 30 * 4, 255)).value());
    }
    return canvas_source_from_frozen_screens(grab::build_frozen_screens(std::move(screens), 5, 5, 0).value());
}

// Source coordinates start at the leftmost screen, so desktop x −40 becomes 0: screen 0 spans x 0
// to 39 and screen 1 spans 40 to 79. Row 30 is already outside, as both screens are 30 high.
TEST(SourceScreens, AFrozenScreensPointBelongsToTheScreenWhoseLeftEdgeItIs) {
    const auto source = two_frozen_screens().first;
    struct Case {
        const char* name;
        std::int32_t x, y;
        std::size_t want;
    };
    const Case cases[] = {
        {"inside the left screen", 10, 10, 0},
        {"the shared edge belongs to the right screen", 40, 10, 1},
        {"below every screen: the cursor's", 10, 30, 1},
        {"left of the desktop: the cursor's", -1, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(screen_index_at_point(source, c.x, c.y), c.want);
    }
    EXPECT_EQ(capture_screen_rect_whole_crop(source, 1), (PixelRect{40, 0, 40, 30}));
    EXPECT_EQ(capture_screen_rect_f32(source, 1).x, 40.0f);
}

TEST(SourceScreens, AReducedLargeImageIsOneWholeScreen) {
    const auto editor = new_editor_canvas_source(filled(20'000, 1'000));
    ASSERT_TRUE(editor.has_value());
    const auto& source = editor->first;
    EXPECT_EQ(capture_screen_rect_whole_crop(source, 0), (PixelRect{0, 0, 20'000, 1'000}));
    const auto& plan = std::get<ScaledImageVariant>(source.variant).plan;
    const auto f32 = capture_screen_rect_f32(source, 0);
    // The float rectangle is worked back from the reduced raster, so it is compared with raster
    // width over scale, while the whole crop above gives the exact original size.
    EXPECT_FLOAT_EQ(f32.width, static_cast<float>(plan.raster.width / plan.scale));
    EXPECT_EQ(screen_index_at_point(source, 10'000, 10), 0u);
    const auto plain = new_canvas_source(filled(4, 4));
    EXPECT_EQ(screen_index_at_point(plain->first, 1, 1), 0u);
}

}  // namespace
}  // namespace brivanta::canvas
