/*
 * Checks BGRA resizing on images small enough to work out by hand: exact bytes for smooth and
 * nearest sampling, then the refusals by message or error kind. Sources come from `image_of`, and
 * the pixel tests go through `resized`, which runs the whole-image resize and hands back only the
 * bytes. The last test calls the resizing functions directly, the row-level one included, because
 * it needs the errors themselves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "image/resize.hpp"

namespace brivanta::image {
namespace {

// No image here is larger than 5 × 5, far below both numbers, so a refusal has to come from the
// input a test spoils.
constexpr ImageLimits kLimits{32'000'000, 65'535};

// Pixels are four bytes each in B, G, R, A order, row after row. The length is not checked against
// width × height × 4 here.
BgraImage image_of(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels) {
    BgraImage image;
    image.width = width;
    image.height = height;
    image.pixels = std::move(pixels);
    return image;
}

// A failed resize is reported with its message and gives an empty vector, so the caller's
// comparison fails too instead of reading a missing result.
std::vector<std::uint8_t> resized(const BgraImage& source, std::uint32_t width, std::uint32_t height,
                                  bool smooth) {
    auto result = resize_bgra_image(source, width, height, smooth, kLimits, core::CancelToken{});
    EXPECT_TRUE(result) << result.error().message().en;
    return result ? result->pixels : std::vector<std::uint8_t>{};
}

TEST(BgraResize, SmoothResizingAveragesByAlpha) {
    // Opaque black, opaque white → 4 wide: taps at u = 0, 0.25, 0.75, 1 after clamping.
    const auto grey = resized(image_of(2, 1, {0, 0, 0, 255, 255, 255, 255, 255}), 4, 1, true);
    // 255 × 0.25 = 63.75 rounds to 64 and 255 × 0.75 = 191.25 to 191.
    EXPECT_EQ(grey, (std::vector<std::uint8_t>{0, 0, 0, 255, 64, 64, 64, 255, 191, 191, 191, 255,
                                                255, 255, 255, 255}));
    // Opaque red beside transparent black: the transparent pixel lends no colour.
    const auto red = resized(image_of(2, 1, {0, 0, 255, 255, 0, 0, 0, 0}), 4, 1, true);
    // Alpha fades 255, 191, 64, 0 while red stays 255, since colour is weighted by alpha. Plain
    // averaging would darken red to 191 and 64.
    EXPECT_EQ(red, (std::vector<std::uint8_t>{0, 0, 255, 255, 0, 0, 255, 191, 0, 0, 255, 64,
                                               0, 0, 0, 0}));
    // With alpha 0 everywhere there is no weight to divide the colours by; the result must still
    // be 3 × 5 × 4 = 60 zero bytes.
    EXPECT_EQ(resized(image_of(2, 2, std::vector<std::uint8_t>(16, 0)), 3, 5, true),
              std::vector<std::uint8_t>(60, 0));
}

TEST(BgraResize, SmoothResizingMatchesAnIndependentBilinearOnAnAsymmetricImage) {
    // A 3 × 2 opaque gradient stretched to 5 × 3: every channel against a direct evaluation of
    // the sampling positions, so a swapped axis or an off-by-half shows.
    std::vector<std::uint8_t> pixels;
    // Blue depends only on x and green only on y, which exposes swapped axes. The largest value,
    // red at 10 + 60 + 70 = 140, still fits a byte.
    for (std::uint8_t y = 0; y < 2; ++y)
        for (std::uint8_t x = 0; x < 3; ++x)
            pixels.insert(pixels.end(), {static_cast<std::uint8_t>(40 * x), static_cast<std::uint8_t>(100 * y),
                                         static_cast<std::uint8_t>(10 + 30 * x + 70 * y), 255});
    const auto out = resized(image_of(3, 2, pixels), 5, 3, true);
    const auto channel = [&](double u, double v, int c) {
        u = std::clamp(u, 0.0, 2.0);
        v = std::clamp(v, 0.0, 1.0);
        const int x0 = static_cast<int>(u), y0 = static_cast<int>(v);
        // On the last column or row the second tap would lie outside the image; it repeats the
        // edge pixel, with weight 0.
        const int x1 = std::min(x0 + 1, 2), y1 = std::min(y0 + 1, 1);
        const auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>((y * 3 + x) * 4 + c)]; };
        const double fx = u - x0, fy = v - y0;
        return std::lround((at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) +
                           (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy);
    };
    // Pixel centres map to centres: x = 1 gives u = 3 × 1.5 / 5 - 0.5 = 0.4, so blue is 40 × 0.4 =
    // 16. At x = 0, u is -0.2 and clamps to 0.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(out[static_cast<std::size_t>((y * 5 + x) * 4 + c)],
                          channel(3.0 * (x + 0.5) / 5 - 0.5, 2.0 * (y + 0.5) / 3 - 0.5, c))
                    << x << "," << y << " channel " << c;
}

TEST(BgraResize, NearestPicksTheCentredSourcePixel) {
    // Rows 0, 1, 2 coloured 10, 20, 30: one row takes the middle one.
    const auto rows = image_of(1, 3, {10, 10, 10, 255, 20, 20, 20, 255, 30, 30, 30, 255});
    // sy = floor(3 × 1 / 2) = 1.
    EXPECT_EQ(resized(rows, 1, 1, false), (std::vector<std::uint8_t>{20, 20, 20, 255}));
    // Columns 0, 1 → 3 wide: sx = floor(2(2x + 1) / 6) = 0, 1, 1.
    const auto columns = image_of(2, 1, {1, 1, 1, 1, 2, 2, 2, 2});
    EXPECT_EQ(resized(columns, 3, 1, false), (std::vector<std::uint8_t>{1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2}));
}

TEST(BgraResize, RefusesBadRowsSizesAndCancels) {
    const auto source = image_of(2, 1, {0, 0, 0, 255, 255, 255, 255, 255});
    const ResizeJob job{&source, 8, 16, 32, 4, 2, true};
    std::vector<std::uint8_t> row(16);
    // Row 1 is the last of two, and 16 bytes hold its 4 pixels exactly.
    EXPECT_TRUE(resize_bgra_rows(job, 1, row, core::CancelToken{}));
    EXPECT_EQ(resize_bgra_rows(job, 2, row, core::CancelToken{}).error().message().en,
              "Invalid resize row index or destination length");
    std::vector<std::uint8_t> short_row(15);
    // Row 0 is valid, so the missing byte alone causes this refusal.
    EXPECT_EQ(resize_bgra_rows(job, 0, short_row, core::CancelToken{}).error().message().en,
              "Invalid resize row index or destination length");

    EXPECT_EQ(resize_bgra_image(source, 0, 1, true, kLimits, {}).error().message().en,
              "Image dimensions are invalid or exceed the processing limit");
    auto inconsistent = source;
    // Seven bytes instead of the eight that 2 × 1 needs, in a copy so that `source` stays valid
    // for the cancel check.
    inconsistent.pixels.pop_back();
    EXPECT_EQ(resize_bgra_image(inconsistent, 4, 1, true, kLimits, {}).error().message().en,
              "Image dimensions do not match the BGRA data");
    core::CancelSource cancel;
    ASSERT_TRUE(cancel.cancel());
    // Image and sizes are valid, which leaves the cancellation as the only reason to stop.
    EXPECT_EQ(resize_bgra_image(source, 4, 1, true, kLimits, cancel).error().kind(),
              core::ErrorKind::cancelled);
}

}  // namespace
}  // namespace brivanta::image
