/*
 * Checks bilinear sampling of BGRA pixels composited over white. The first test compares sampling
 * straight from the bytes with sampling from two forms of the RGB image, which shows only that
 * they agree. The second compares the byte path with values worked out by hand, which pins the
 * result itself.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ocr/ppocr/line_crop.hpp"

namespace brivanta::ocr::ppocr {
namespace {

// A 3 × 2 image of distinct colours, one pixel half transparent and one fully transparent, so a
// swapped axis, channel or a missed compositing step shows.
std::vector<std::uint8_t> asymmetric_bgra() {
    return {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 128,    // row 0
            0,  0,  0,  0,   5,  15, 25, 255, 200, 100, 0, 255}; // row 1
}

TEST(BgraPixels, SamplesLikeTheBuiltWorkingImage) {
    const auto bgra = asymmetric_bgra();
    const BgraPixels pixels{bgra.data(), 3, 2};
    // This image leaves its float pixels empty and points at the BGRA bytes; the one built below
    // holds floats and a null byte pointer.
    const OcrRgbImage over_bytes{3, 2, {}, bgra.data()};
    const OcrRgbImage built = [&] {
        OcrRgbImage floats{3, 2, {}, nullptr};
        // Six pixels of four bytes each, stored as three floats a pixel in RGB order.
        for (std::size_t p = 0; p < 6; ++p) {
            const Rgb rgb = composite_over_white(bgra.data() + p * 4);
            floats.pixels.insert(floats.pixels.end(), {rgb.r, rgb.g, rgb.b});
        }
        return floats;
    }();
    // Whole and fractional positions, with (2.5, 0.5) past the last column and (-3, 7) outside on
    // both axes.
    const float points[][2] = {{0, 0},     {1, 0},   {2, 1},     {0.25f, 0.75f}, {1.6f, 0.3f},
                               {2.5f, 0.5f}, {-3, 7}, {0.9f, 0.1f}, {1.5f, 1}};
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p[0] << ", " << p[1]);
        const Rgb from_bytes = sample_bilinear(pixels, p[0], p[1]);
        for (const OcrRgbImage* image : {&built, &over_bytes}) {
            const Rgb from_image = sample_bilinear(*image, p[0], p[1]);
            // Exact equality, without a tolerance: a different rounding in one of the paths fails
            // the test.
            EXPECT_EQ(from_bytes.r, from_image.r);
            EXPECT_EQ(from_bytes.g, from_image.g);
            EXPECT_EQ(from_bytes.b, from_image.b);
        }
    }
}

TEST(BgraPixels, InterpolatesCompositedChannels) {
    const auto bgra = asymmetric_bgra();
    const BgraPixels pixels{bgra.data(), 3, 2};
    // (0.25, 0.75) lies between pixels (0,0), (1,0), (0,1) and (1,1); pixel (0,1) is transparent
    // and reads as white.
    const double w00 = 0.75 * 0.25, w10 = 0.25 * 0.25, w01 = 0.75 * 0.75, w11 = 0.25 * 0.75;
    const Rgb rgb = sample_bilinear(pixels, 0.25f, 0.75f);
    // The bytes are in B, G, R order, so pixel (0,0) has red 30. Red comes to 5.625 + 3.75 +
    // 143.4375 + 4.6875 = 157.5.
    EXPECT_NEAR(rgb.r, 30 * w00 + 60 * w10 + 255 * w01 + 25 * w11, 1e-3);
    EXPECT_NEAR(rgb.g, 20 * w00 + 50 * w10 + 255 * w01 + 15 * w11, 1e-3);
    EXPECT_NEAR(rgb.b, 10 * w00 + 40 * w10 + 255 * w01 + 5 * w11, 1e-3);
    // The half-transparent pixel (2, 0) over white.
    const Rgb half = sample_bilinear(pixels, 2, 0);
    // Red is about 45.18 + 127 = 172.18, and blue about 35.14 + 127 = 162.14.
    const double alpha = 128 / 255.0;
    EXPECT_NEAR(half.r, 90 * alpha + 255 * (1 - alpha), 1e-3);
    EXPECT_NEAR(half.b, 70 * alpha + 255 * (1 - alpha), 1e-3);
}

} // namespace
} // namespace brivanta::ocr::ppocr
