/*
 * Checks the box downscaler in two ways: the output size for images that fit, are too wide,
 * collapse in height or are empty, and the averaged values where source columns do not divide
 * evenly.
 */
#include <gtest/gtest.h>

#include "image/resize.hpp"

namespace brivanta::image {
namespace {

std::vector<std::uint8_t> numbered(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4);
    // The factor 31 is odd, so any 256 consecutive bytes differ and a shifted copy would be
    // noticed.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 31);
    return pixels;
}

TEST(DownscaleToFitBox, SizesFollowTheFactor) {
    struct Case { const char* name; std::uint32_t w, h, box_w, box_h, want_w, want_h; };
    // The smaller ratio decides: 480 / 1000 = 0.48 gives 480 × 240. For 1001 × 1 the height would
    // be 0.48, truncated to 0, and is raised to 1. An empty image becomes a single zero pixel.
    const Case cases[] = {{"fits already", 200, 100, 480, 320, 200, 100},
                          {"wide", 1000, 500, 480, 320, 480, 240},
                          {"height rounds to 0", 1001, 1, 480, 320, 480, 1},
                          {"empty", 0, 0, 480, 320, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pixels = numbered(c.w, c.h);
        const auto out = downscale_to_fit_box(c.w, c.h, pixels, c.box_w, c.box_h);
        EXPECT_EQ(out.width, c.want_w);
        EXPECT_EQ(out.height, c.want_h);
        ASSERT_EQ(out.pixels.size(), std::size_t{c.want_w} * c.want_h * 4);
        if (c.w == c.want_w && c.h == c.want_h) {
            EXPECT_EQ(out.pixels, pixels);
        }
        if (c.w == 0) {
            EXPECT_EQ(out.pixels, std::vector<std::uint8_t>(4, 0));
        }
    }
}

TEST(DownscaleToFitBox, AveragesTruncateAndBlocksShareBoundaries) {
    const std::vector<std::uint8_t> two = {0, 0, 0, 0, 255, 255, 255, 255};
    // 255 / 2 is 127.5, truncated to 127.
    EXPECT_EQ(downscale_to_fit_box(2, 1, two, 1, 1).pixels, (std::vector<std::uint8_t>{127, 127, 127, 127}));
    // 1000 columns into 480: column 0 averages source columns 0-2, column 1 columns 2-4.
    std::vector<std::uint8_t> row(1000 * 4);
    for (std::size_t x = 0; x < 1000; ++x) row[x * 4] = static_cast<std::uint8_t>(x * 10);
    const auto out = downscale_to_fit_box(1000, 1, row, 480, 320);
    EXPECT_EQ(out.pixels[0], (0 + 10 + 20) / 3);
    EXPECT_EQ(out.pixels[4], (20 + 30 + 40) / 3);
}


}  // namespace
}  // namespace brivanta::image
