/*
 * Checks filling a masked area from the colours around it, in place in the caller's pixel buffer.
 * The fill first samples a ring of unmasked pixels and uses its dominant colour; when the ring
 * cannot decide, it falls back to nearby known pixels and may leave some masked pixels as they
 * were. The report tells how many pixels were masked, how many were filled and by which method.
 * Sizes, strides and buffer lengths are checked before pixels are touched.
 */
#include "render/local_fill.hpp"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace brivanta::render {
namespace {

using Colour = std::array<std::uint8_t, 4>;

// A tightly packed four-byte image with a one-byte mask per pixel, so the strides are width × 4
// and width.
struct Canvas {
    std::uint32_t width, height;
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> mask;

    Canvas(std::uint32_t w, std::uint32_t h, Colour fill) : width(w), height(h), mask(w * h, 0) {
        for (std::uint32_t i = 0; i < w * h; ++i) pixels.insert(pixels.end(), fill.begin(), fill.end());
    }
    void set(std::uint32_t x, std::uint32_t y, Colour c) { std::copy(c.begin(), c.end(), pixels.begin() + (y * width + x) * 4); }
    Colour get(std::uint32_t x, std::uint32_t y) const {
        const auto* p = &pixels[(y * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    // The far edges are exclusive: 10, 10, 20, 20 masks 100 pixels. The value 255 is well above
    // the mask threshold.
    void mask_box(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
        for (std::uint32_t y = y0; y < y1; ++y)
            for (std::uint32_t x = x0; x < x1; ++x) mask[y * width + x] = 255;
    }
    // Leaves the trailing options at their defaults; tests that need particular values call
    // compute_local_fill themselves.
    core::Result<LocalFillReport> fill() {
        return compute_local_fill({pixels, width, height, width * 4u, mask, width});
    }
};

constexpr Colour kWhite{255, 255, 255, 255};
constexpr Colour kRed{0, 0, 255, 255};

TEST(LocalFill, NothingOrEverythingMasked) {
    Canvas empty(8, 8, kWhite);
    std::fill(empty.mask.begin(), empty.mask.end(), 8);  // at the threshold: not masked
    EXPECT_EQ(*empty.fill(), (LocalFillReport{0, 0, LocalFillMethod::NothingToFill}));
    Canvas full(8, 8, kRed);
    full.mask_box(0, 0, 8, 8);
    // With every pixel masked there is no colour to take, so 64 are masked and 0 filled. That is a
    // successful result, not an error, and the image keeps its colour.
    EXPECT_EQ(*full.fill(), (LocalFillReport{64, 0, LocalFillMethod::NeighbourhoodFallback}));
    EXPECT_EQ(full.get(3, 3), kRed);
}

TEST(LocalFill, DominantRingColourWins) {
    Canvas canvas(30, 30, kWhite);
    for (std::uint32_t y = 0; y < 30; ++y) canvas.set(8, y, kRed);  // a red line 2 px left of the mask
    // The masked square starts black, a colour found nowhere else, so any black left behind or
    // mixed into the sample would show.
    for (std::uint32_t y = 10; y < 20; ++y)
        for (std::uint32_t x = 10; x < 20; ++x) canvas.set(x, y, {0, 0, 0, 255});
    canvas.mask_box(10, 10, 20, 20);
    EXPECT_EQ(*canvas.fill(), (LocalFillReport{100, 100, LocalFillMethod::DominantRing}));
    EXPECT_EQ(canvas.get(15, 15), kWhite);
    EXPECT_EQ(canvas.get(8, 15), kRed);  // unmasked pixels untouched
}

TEST(LocalFill, TiesGoToTheFirstColourAndBucketsAverage) {
    // A one-pixel mask in a 3 × 1 strip: its ring is one pixel on each side.
    Canvas tie(4, 3, kWhite);
    tie.set(0, 0, {10, 10, 10, 255}); tie.set(1, 0, {10, 10, 10, 255});
    tie.set(2, 0, {10, 10, 10, 255}); tie.set(3, 0, {10, 10, 10, 255});
    tie.set(0, 2, {20, 20, 20, 255}); tie.set(1, 2, {20, 20, 20, 255});
    tie.set(2, 2, {20, 20, 20, 255}); tie.set(3, 2, {20, 20, 20, 255});
    tie.set(0, 1, {10, 10, 10, 255});
    tie.set(3, 1, {20, 20, 20, 255});
    // Masks (1, 1) and (2, 1), leaving ten pixels around them, five of each grey. Row 0 comes
    // first in scan order, so 10 is met before 20.
    tie.mask_box(1, 1, 3, 2);
    const auto report = compute_local_fill({tie.pixels, 4, 3, 16, tie.mask, 4, 1, 8});
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->method, LocalFillMethod::DominantRing);
    EXPECT_EQ(tie.get(1, 1), (Colour{10, 10, 10, 255}));  // five each; the first seen wins

    Canvas near(3, 3, {0, 0, 0, 255});
    const Colour a{16, 16, 16, 255}, b{23, 23, 23, 255};  // same bucket
    // Even positions get 23 and odd ones 16. The centre, position 4, is masked and not sampled,
    // which leaves four of each in the ring.
    for (std::uint32_t i = 0; i < 9; ++i) near.set(i % 3, i / 3, i % 2 ? a : b);
    near.mask_box(1, 1, 2, 2);
    ASSERT_TRUE(compute_local_fill({near.pixels, 3, 3, 12, near.mask, 3, 1, 8}).has_value());
    EXPECT_EQ(near.get(1, 1), (Colour{19, 19, 19, 255}));  // (4 × 23 + 4 × 16) / 8, truncated
}

TEST(LocalFill, FallbackLeavesFarPixelsUnfilled) {
    // 20 × 20 fully masked except three pixels in the top-left corner: three ring samples.
    Canvas canvas(20, 20, kRed);
    canvas.mask_box(0, 0, 20, 20);
    // Index 20 is the first pixel of the second row, so the known pixels are (0, 0), (1, 0) and
    // (0, 1).
    canvas.mask[0] = 0; canvas.mask[1] = 0; canvas.mask[20] = 0;
    canvas.set(0, 0, kWhite); canvas.set(1, 0, kWhite); canvas.set(0, 1, kWhite);
    const auto report = canvas.fill();
    ASSERT_TRUE(report.has_value());
    // All three samples agree on white, so it is their small number, not a lack of dominance, that
    // leads to the fallback.
    EXPECT_EQ(report->method, LocalFillMethod::NeighbourhoodFallback);
    EXPECT_EQ(report->masked, 397u);
    EXPECT_LT(report->filled, report->masked);
    EXPECT_EQ(canvas.get(1, 1), kWhite);
    EXPECT_EQ(canvas.get(19, 19), kRed);  // more than 8 px from any unmasked pixel
}

TEST(LocalFill, RefusesOversizeAndShortBuffers) {
    std::vector<std::uint8_t> none;
    // The pixel count is checked before the buffers, or this empty buffer would be reported as too
    // short instead.
    const auto huge = compute_local_fill({none, 32'000'001, 1, 32'000'001u * 4, none, 32'000'001});
    ASSERT_FALSE(huge.has_value());
    EXPECT_EQ(huge.error().message().en, "Local fill is limited to 32 megapixels; reduce the area");
    const auto limit = compute_local_fill({none, 32'000'000, 1, 32'000'000u * 4, none, 32'000'000});
    ASSERT_FALSE(limit.has_value());
    EXPECT_EQ(limit.error().message().zh, "局部填充图像缓冲区长度不足");  // passed the size check
    // Arguments are length, stride, row width and rows: three rows of 20 bytes need 60, so 60
    // passes and 59 fails. The label is put into the message to tell image from mask.
    EXPECT_TRUE(check_local_fill_buffer(4 * 5 * 3, 20, 20, 3, "图像").has_value());
    EXPECT_EQ(check_local_fill_buffer(4 * 5 * 3 - 1, 20, 20, 3, "图像").error().message().zh, "局部填充图像缓冲区长度不足");
    EXPECT_EQ(check_local_fill_buffer(100, 19, 20, 3, "掩模").error().message().zh, "局部填充掩模 stride 小于有效行宽");
    // Stride times rows does not fit in size_t; the product must be checked before it is compared
    // with the length.
    EXPECT_EQ(check_local_fill_buffer(100, SIZE_MAX / 2, 20, 4, "图像").error().message().zh, "局部填充图像缓冲区长度溢出");
}

}  // namespace
}  // namespace brivanta::render
