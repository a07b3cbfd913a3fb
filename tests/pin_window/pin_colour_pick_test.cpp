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

} // namespace
} // namespace brivanta::pin_window
