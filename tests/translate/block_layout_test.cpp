#include <gtest/gtest.h>

#include "translate/block_layout.hpp"

namespace brivanta::translate {
namespace {

ocr::OcrQuad box(float x, float y, float width, float height) {
    return {{{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}}};
}

TEST(BlockLayout, BuildsBlocksFromLines) {
    const std::vector<RecognisedLine> lines{
        {box(10, 0, 80, 10)}, {box(30, 12, 40, 12), box(31, 12, 38, 11)}, {box(20, 26, 60, 14)}, {}};
    const auto centred = build_translation_block(lines, 0, 3, "  Hello\nworld ");
    ASSERT_TRUE(centred.has_value());
    EXPECT_EQ(centred->text, "Hello\nworld");
    EXPECT_FLOAT_EQ(centred->x, 10);
    EXPECT_FLOAT_EQ(centred->y, 0);
    EXPECT_FLOAT_EQ(centred->width, 80);
    EXPECT_FLOAT_EQ(centred->height, 40);
    EXPECT_FLOAT_EQ(centred->line_height, 12);  // of 10, 12, 14: the middle one
    EXPECT_TRUE(centred->centred);
    EXPECT_FALSE(centred->rotated);

    EXPECT_FALSE(build_translation_block(lines, 0, 1, "x")->centred);  // one line never is
    const std::vector<RecognisedLine> aligned{{box(10, 0, 80, 10)}, {box(11, 12, 78, 10)}};
    EXPECT_FALSE(build_translation_block(aligned, 0, 2, "x")->centred);
    EXPECT_FALSE(build_translation_block(lines, 3, 4, "x").has_value());
    EXPECT_FALSE(build_translation_block(lines, 0, 3, " \n").has_value());
    EXPECT_FALSE(build_translation_block(lines, 2, 5, "x").has_value());
    const std::vector<RecognisedLine> tilted{{{{{0, 0}, {50, 8}, {50, 18}, {0, 10}}}}};
    EXPECT_TRUE(build_translation_block(tilted, 0, 1, "x")->rotated);
}

image::BgraImage filled(std::uint32_t width, std::uint32_t height, std::array<std::uint8_t, 3> rgb) {
    image::BgraImage picture{{}, 0, width, height};
    for (std::uint64_t i = 0; i < std::uint64_t{width} * height; ++i)
        picture.pixels.insert(picture.pixels.end(), {rgb[2], rgb[1], rgb[0], 255});
    return picture;
}

void set_rgb(image::BgraImage& picture, std::uint32_t x, std::uint32_t y, std::array<std::uint8_t, 3> rgb) {
    const std::size_t at = (std::size_t{y} * picture.width + x) * 4;
    picture.pixels[at] = rgb[2];
    picture.pixels[at + 1] = rgb[1];
    picture.pixels[at + 2] = rgb[0];
}

TEST(BlockLayout, ColoursAroundAndInsideABlock) {
    auto picture = filled(20, 12, {30, 120, 200});
    // Glyph cores in two dark reds, and an anti-aliased edge too close to the background to count.
    for (std::uint32_t x : {6U, 7U, 8U}) set_rgb(picture, x, 5, {150, 20, 10});
    set_rgb(picture, 9, 5, {160, 30, 20});
    set_rgb(picture, 10, 5, {90, 70, 105});
    // A stray pixel in the band does not move the median.
    set_rgb(picture, 2, 1, {0, 0, 0});
    ImageTextBlock block;
    block.x = 105.2f;  // the image's top-left pixel lies at (100, 50)
    block.y = 53.5f;
    block.width = 9.6f;
    block.height = 5.0f;
    const auto colours = estimate_block_colors(picture, 100, 50, block);
    EXPECT_EQ(colours.background, 0x1E78C8U);
    // (3 × 150 + 160) / 4, (3 × 20 + 30) / 4, (3 × 10 + 20) / 4, rounded down.
    EXPECT_EQ(colours.text, (152U << 16) | (22U << 8) | 12U);

    // Flat areas get the fallback for a dark and for a light background.
    EXPECT_EQ(estimate_block_colors(filled(20, 12, {30, 120, 200}), 100, 50, block).text, 0xF2F4F6U);
    EXPECT_EQ(estimate_block_colors(filled(20, 12, {250, 240, 230}), 100, 50, block).text, 0x1F2328U);
    // A block over the whole picture takes the median of its own pixels.
    auto mostly_white = filled(4, 4, {255, 255, 255});
    set_rgb(mostly_white, 0, 0, {10, 20, 30});
    ImageTextBlock whole;
    whole.width = whole.height = 4;
    EXPECT_EQ(estimate_block_colors(mostly_white, 0, 0, whole).background, 0xFFFFFFU);
    EXPECT_EQ(estimate_block_colors(mostly_white, 0, 0, whole).text, 0x0A141EU);
}

}  // namespace
}  // namespace brivanta::translate
