// Colour picking on a pin: which image pixel a window pixel shows, and the lone Alt tap that
// starts and ends the mode.
#include <gtest/gtest.h>

#include "pin_window/pin_colour_pick.hpp"

namespace brivanta::pin_window {
namespace {

// A 4 × 3 image whose every pixel names its own place: R = 10 x, G = 10 y, B = 7.
image::BgraImage place_image() {
    image::BgraImage image;
    image.width = 4;
    image.height = 3;
    image.pixels.resize(4 * 3 * 4);
    for (std::uint32_t y = 0; y < 3; ++y) {
        for (std::uint32_t x = 0; x < 4; ++x) {
            auto* p = &image.pixels[(y * 4 + x) * 4];
            p[0] = 7;
            p[1] = static_cast<std::uint8_t>(10 * y);
            p[2] = static_cast<std::uint8_t>(10 * x);
            p[3] = 255;
        }
    }
    return image;
}

TEST(PinColourPick, WindowPixelsMapToTheImagePixelTheyShow) {
    const auto image = place_image();
    // The window stretches the image unevenly (3× across, 5× down) so an axis swap shows.
    struct Case {
        double x, y;
        std::optional<std::pair<std::uint32_t, std::uint32_t>> pixel;
    };
    const Case cases[] = {
        {0, 0, {{0, 0}}},   {2.9, 4.9, {{0, 0}}}, {3, 0, {{1, 0}}},    {0, 5, {{0, 1}}},
        {11.5, 14.9, {{3, 2}}}, {7, 11, {{2, 2}}}, {12, 0, std::nullopt}, {0, 15, std::nullopt},
        {-0.1, 3, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto sample = sample_pin_frame(image, 12, 15, c.x, c.y);
        ASSERT_EQ(sample.has_value(), c.pixel.has_value()) << c.x << "," << c.y;
        if (!sample) continue;
        // Independent of the mapping: the pixel's colour names its place.
        const auto [ix, iy] = *c.pixel;
        EXPECT_EQ(sample->image_x, ix);
        EXPECT_EQ(sample->image_y, iy);
        EXPECT_EQ(sample->rgb, (10 * ix) << 16 | (10 * iy) << 8 | 7u) << c.x << "," << c.y;
    }
}

TEST(PinColourPick, ColourIsWeighedByAlpha) {
    image::BgraImage pixel;
    pixel.width = 1;
    pixel.height = 1;
    pixel.pixels = {0x5C, 0x4B, 0xFF, 128};
    const auto sample = sample_pin_frame(pixel, 1, 1, 0.5, 0.5);
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->rgb, 0x80262Eu);
}

TEST(PinColourPick, LoneAltTapInEitherReportingOrder) {
    const ui::Modifiers none{};
    ui::Modifiers alt{};
    alt.alt = true;
    ui::Modifiers alt_shift = alt;
    alt_shift.shift = true;
    {
        AltTapDetector after;  // the change reports the state after the key
        EXPECT_FALSE(after.modifiers_changed(alt));
        EXPECT_TRUE(after.modifiers_changed(none));
    }
    {
        AltTapDetector before;  // the change reports the state before the key
        EXPECT_FALSE(before.modifiers_changed(none));
        EXPECT_TRUE(before.modifiers_changed(alt));
    }
    {
        AltTapDetector interrupted;  // a key between press and release is no tap
        EXPECT_FALSE(interrupted.modifiers_changed(alt));
        interrupted.other_input();
        EXPECT_FALSE(interrupted.modifiers_changed(none));
    }
    {
        AltTapDetector chord;  // Alt with Shift is no lone tap
        EXPECT_FALSE(chord.modifiers_changed(alt_shift));
        EXPECT_FALSE(chord.modifiers_changed(alt));
        EXPECT_FALSE(chord.modifiers_changed(alt));
    }
}

// The magnifier's neighbourhood: up to 15 × 9 window pixels around the pointer's, cut at the
// window's edges, each holding the image pixel it shows (the window stretches the image 3× across
// and 5× down, so an axis swap shows).
TEST(PinColourPick, TheMagnifierPatchSurroundsThePointerInsideTheWindow) {
    const auto image = place_image();
    struct Case {
        const char* name;
        double x, y;
        std::uint32_t width, height, column, row;
    };
    const Case cases[] = {
        {"the window's first column and row", 0.4, 0.2, 8, 5, 0, 0},
        {"the last column", 11.7, 7.5, 8, 9, 7, 4},
        {"in the middle", 8.5, 14.5, 11, 5, 7, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto patch = pin_colour_patch(image, 12, 15, c.x, c.y);
        ASSERT_TRUE(patch);
        EXPECT_EQ(patch->patch.width, c.width);
        EXPECT_EQ(patch->patch.height, c.height);
        EXPECT_EQ(patch->column, c.column);
        EXPECT_EQ(patch->row, c.row);
        // Every cell shows the image pixel under its window pixel: x / 3 across, y / 5 down.
        const int left = static_cast<int>(c.x) - static_cast<int>(c.column);
        const int top = static_cast<int>(c.y) - static_cast<int>(c.row);
        for (std::uint32_t j = 0; j < patch->patch.height; ++j) {
            for (std::uint32_t i = 0; i < patch->patch.width; ++i) {
                const std::uint8_t* p = &patch->patch.pixels[(j * patch->patch.width + i) * 4];
                EXPECT_EQ(int{p[2]}, 10 * ((left + static_cast<int>(i)) / 3)) << i << "," << j;
                EXPECT_EQ(int{p[1]}, 10 * ((top + static_cast<int>(j)) / 5)) << i << "," << j;
            }
        }
    }
    EXPECT_FALSE(pin_colour_patch(image, 12, 15, 12, 0)) << "outside the window";
}

// A 30 × 20 window over the same image: in its middle the patch is the full 15 × 9.
TEST(PinColourPick, AFullPatchIsFifteenByNine) {
    const auto patch = pin_colour_patch(place_image(), 30, 20, 15.5, 10.5);
    ASSERT_TRUE(patch);
    EXPECT_EQ(patch->patch.width, 15u);
    EXPECT_EQ(patch->patch.height, 9u);
    EXPECT_EQ(patch->column, 7u);
    EXPECT_EQ(patch->row, 4u);
}

} // namespace
} // namespace brivanta::pin_window
