#include <gtest/gtest.h>

#include <cmath>

#include "ocr/ink_alignment.hpp"

namespace brivanta::ocr {
namespace {

constexpr double kPi = 3.14159265358979323846;

// White, with thirteen dark glyph blocks 8 pixels wide every 12 pixels from x = 20; each block
// drops by `follow` × its x offset (0 for level text).
ppocr::OcrRgbImage level_text(double follow = 0) {
    ppocr::OcrRgbImage image{240, 80, std::vector<float>(240 * 80 * 3, 255.0f)};
    for (std::uint32_t i = 0; i < 13; ++i) {
        const std::uint32_t x0 = 20 + 12 * i;
        const auto drop = static_cast<std::uint32_t>(std::lround(follow * (x0 - 20)));
        for (std::uint32_t y = 20 + drop; y < 32 + drop; ++y) {
            for (std::uint32_t x = x0; x < x0 + 8; ++x) {
                for (std::size_t c = 0; c < 3; ++c)
                    image.pixels[(std::size_t{y} * 240 + x) * 3 + c] = 0;
            }
        }
    }
    return image;
}

// A parallelogram from x = 18 to 182 whose top runs from y = 14 at the given tilt, 24 high;
// reversed, it reads from right to left.
OcrQuad tilted_quad(double degrees, bool reversed = false) {
    const auto rise = static_cast<float>(164 * std::tan(degrees * kPi / 180));
    const OcrQuad quad{OcrPoint{18, 14}, {182, 14 + rise}, {182, 38 + rise}, {18, 38}};
    return reversed ? OcrQuad{quad[2], quad[3], quad[0], quad[1]} : quad;
}

std::optional<LineAlignment> align(const OcrQuad& quad, const ppocr::OcrRgbImage& image) {
    const auto homography = quad_homography_from_points(quad);
    const auto window = quad_ink_window(quad, image.width, image.height);
    if (!homography || !window) return std::nullopt;
    core::CancelSource token;
    auto aligned = align_line_to_ink(*homography, *window, image, token);
    EXPECT_TRUE(aligned);
    return aligned ? *aligned : std::nullopt;
}

TEST(InkAlignment, LevelInkInASlightlyTiltedQuadGetsALevelRectangle) {
    const auto aligned = align(tilted_quad(1), level_text());
    ASSERT_TRUE(aligned);
    const OcrQuad& rect = aligned->quad;
    EXPECT_EQ(rect[0], (OcrPoint{18, 18}));
    EXPECT_EQ(rect[2], (OcrPoint{182, 34}));
    EXPECT_EQ(aligned->start, 0.0);
    EXPECT_GT(aligned->end, 0.94);
    EXPECT_LT(aligned->end, 0.96);

    const auto reversed = align(tilted_quad(1, true), level_text());
    ASSERT_TRUE(reversed);
    EXPECT_EQ(reversed->quad[0], (OcrPoint{182, 34}));
    EXPECT_EQ(reversed->quad[2], (OcrPoint{18, 18}));
}

TEST(InkAlignment, NoAlignmentOutsideItsConditions) {
    EXPECT_FALSE(align(tilted_quad(4), level_text()));
    EXPECT_FALSE(align(tilted_quad(0.1), level_text()));
    EXPECT_FALSE(align(tilted_quad(1), level_text(std::tan(kPi / 180))));
    ppocr::OcrRgbImage speck = level_text();
    speck.pixels[(std::size_t{25} * 240 + 17) * 3] = 0; // left of the line's start
    EXPECT_FALSE(align(tilted_quad(1), speck));
}

TEST(InkAlignment, FlatEdgesAndIntervalCounts) {
    EXPECT_EQ(max_values_within({}, 1), 0u);
    EXPECT_EQ(max_values_within({5, 0.2, 1.1, 0.5, 3}, 1), 3u);
    EXPECT_EQ(max_values_within({2, 2, 2.7}, 0.6), 2u);

    std::vector<EdgePair> level, sloped;
    for (std::uint32_t x = 0; x < 100; ++x) {
        level.emplace_back(x, 50);
        sloped.emplace_back(x, 50 + x / 10);
    }
    EXPECT_TRUE(has_flat_ink_edge(level, 0.02, 0, 100));
    EXPECT_FALSE(has_flat_ink_edge(sloped, 0.1, 0, 100));
    // Level over only the left half of the ink: too narrow to be the line's edge.
    std::vector<EdgePair> half(level.begin(), level.begin() + 50);
    for (std::uint32_t x = 50; x < 100; ++x)
        half.emplace_back(x, 60 + x % 7);
    EXPECT_FALSE(has_flat_ink_edge(half, 0.02, 0, 100));
}

} // namespace
} // namespace brivanta::ocr
