/*
 * Checks the arithmetic of a measuring tool: ruler ticks, the mapping between screen points and
 * image pixels, colour samples and the distance between two pixels. Pixels count as areas with a
 * centre half a pixel in, which ticks and mapping share. Input outside the image, or an empty
 * rectangle, gives no value instead of a clamped one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "settings/ui_language.hpp"
#include "support/pattern_image.hpp"
#include "tools/measure_geometry.hpp"

namespace brivanta::tools {
namespace {

std::vector<std::uint32_t> labels(const std::vector<RulerTick>& ticks) {
    std::vector<std::uint32_t> out;
    for (const RulerTick& tick : ticks) out.push_back(tick.label);
    return out;
}

TEST(MeasureRulers, TicksStepOnOneTwoFiveAndKeepBothEnds) {
    using L = std::vector<std::uint32_t>;
    EXPECT_EQ(labels(compute_ruler_ticks(1000, 500)), (L{0, 200, 400, 600, 800, 999}));
    // The last pixel, 1919, is always labelled. 1800 would lie only about 50 units before it and
    // is left out, while 90 in the next case lies 81 before 99 and stays.
    EXPECT_EQ(labels(compute_ruler_ticks(1920, 800)), (L{0, 200, 400, 600, 800, 1000, 1200, 1400, 1600, 1919}));
    EXPECT_EQ(labels(compute_ruler_ticks(100, 900)), (L{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 99}));
    const auto single = compute_ruler_ticks(1, 300);
    ASSERT_EQ(single.size(), 1u);
    // The centre of the only pixel: 0.5 / 1 × 300.
    EXPECT_DOUBLE_EQ(single[0].offset, 150);
    EXPECT_TRUE(compute_ruler_ticks(0, 300).empty());
    // Ticks sit at pixel centres.
    EXPECT_DOUBLE_EQ(compute_ruler_ticks(1000, 500)[1].offset, 200.5 / 1000 * 500);
    EXPECT_LE(compute_ruler_ticks(65'535, 100'000).size(), 32u);
}

TEST(MeasureMapping, ScreenAndPixelsMapBothWaysHalfOpen) {
    const ScreenRect rect{10, 20, 300, 150};  // a 200 × 100 source at 1.5×
    EXPECT_EQ(screen_to_image_pixel(rect, 200, 100, {10, 20}), (PixelPoint{0, 0}));
    // (309.9 − 10) / 1.5 is about 199.93, still column 199. The edge at 310 already belongs to no
    // pixel.
    EXPECT_EQ(screen_to_image_pixel(rect, 200, 100, {309.9, 169.9}), (PixelPoint{199, 99}));
    EXPECT_FALSE(screen_to_image_pixel(rect, 200, 100, {310, 50}));
    EXPECT_FALSE(screen_to_image_pixel(rect, 200, 100, {50, 170}));
    // Offsets of 0.2 and 1.4 both stay inside a pixel 1.5 units wide, so the mapping rounds down.
    EXPECT_EQ(screen_to_image_pixel(rect, 200, 100, {10 + 1.5 * 37 + 0.2, 20 + 1.5 * 64 + 1.4}), (PixelPoint{37, 64}));
    const auto centre = image_pixel_to_screen(rect, 200, 100, {37, 64});
    ASSERT_TRUE(centre);
    EXPECT_DOUBLE_EQ(centre->x, 10 + 37.5 * 1.5);
    EXPECT_DOUBLE_EQ(centre->y, 20 + 64.5 * 1.5);
    EXPECT_FALSE(image_pixel_to_screen(rect, 200, 100, {200, 0}));
    // A rectangle without width has no scale to map with.
    EXPECT_FALSE(image_pixel_to_screen({0, 0, 0, 10}, 200, 100, {1, 1}));

    image::BgraImage image = testing::asymmetric_pattern(5, 4);
    // Alpha of pixel (3, 2) in a row of 5, set to 77 so that the printed value can only come from
    // there.
    image.pixels[(2 * 5 + 3) * 4 + 3] = 77;
    const auto sample = sample_bgra_pixel(image, 3, 2);
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->r, image.pixels[(2 * 5 + 3) * 4 + 2]);
    EXPECT_EQ(sample->b, image.pixels[(2 * 5 + 3) * 4]);
    EXPECT_EQ(format_pixel_sample(*sample),
              "(3, 2) · RGB " + std::to_string(sample->r) + " " + std::to_string(sample->g) + " " +
                  std::to_string(sample->b) + " · α 77");
    // Column 5 is past the end of the row and must not read the first pixel of the next one.
    EXPECT_FALSE(sample_bgra_pixel(image, 5, 0));
}

TEST(MeasureDistance, AngleDownwardsFromTheRightAndTheCopiedText) {
    // The y axis points down, so straight up is 270 and not 90. The second and third rows have B
    // left of or above A, where subtracting unsigned coordinates directly would wrap.
    const std::vector<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, double>> angles = {
        {0, 0, 3, 4, 53.13010235415598}, {10, 10, 0, 10, 180}, {10, 10, 10, 0, 270}, {0, 0, 5, 0, 0}};
    for (const auto& [ax, ay, bx, by, angle] : angles) {
        const MeasureResult m = measure_distance(ax, ay, bx, by);
        EXPECT_TRUE(m.has_angle);
        EXPECT_NEAR(m.angle, angle, 1e-9);
    }
    EXPECT_DOUBLE_EQ(measure_distance(0, 0, 3, 4).distance, 5);
    // Two equal points have no direction, so the angle is marked absent instead of reported as 0.
    EXPECT_FALSE(measure_distance(7, 7, 7, 7).has_angle);
    // The expected texts are English, so the language is set before they are formatted.
    settings::resolve_ui_language(settings::UiLanguage::english);
    EXPECT_EQ(format_measurement_text(0, 0, 3, 4), "A (0, 0) → B (3, 4) · Δx 3, Δy 4 px · distance 5.000 px · angle 53.13°");
    EXPECT_EQ(format_measurement_text(2, 2, 2, 2), "A (2, 2) → B (2, 2) · Δx 0, Δy 0 px · distance 0.000 px · angle No direction");
}

}  // namespace
}  // namespace brivanta::tools
