/*
 * Checks how a translated text is fitted over its source block: the box, its colours, the font
 * size and the overflow case. The results are measured again with the annotation layout, so the
 * tests hold for whatever font is installed. A text that is too tall first loses font size, down
 * to 9 points, and only then makes the box taller.
 */
#include <gtest/gtest.h>

#include "annotation/text/layout.hpp"
#include "support/offscreen_qt.hpp"
#include "translate/block_fit.hpp"

namespace brivanta::translate {
namespace {

class BlockFit : public ::testing::Test {
protected:
    // Text layout needs Qt, which is started once for the whole suite.
    static void SetUpTestSuite() { testing::start_offscreen_qt(); }
};

// All blocks start at (40, 30), which the expected box corners below build on.
ImageTextBlock block(float width, float height, float line_height, bool centred = false) {
    return {"source", 40, 30, width, height, line_height, false, centred};
}

// Whether the object's text fits its box as the fitting counts it, laid out independently.
bool fits_at(annotation::AnnotationObject object, float size) {
    // The object is a copy, so trying another size leaves the caller's annotation alone.
    object.style.font_size = size;
    const auto layout = annotation::layout_text_annotation(object);
    EXPECT_TRUE(layout);
    const float width = object.points[1].x - object.points[0].x;
    const float height = object.points[1].y - object.points[0].y;
    // Half a pixel of slack keeps rounding in the layout from deciding the result.
    if (layout->height > height + 0.5F) return false;
    for (const auto& line : layout->lines) {
        // Lines have 8 pixels less than the box: a box 306 wide takes lines of up to 298, plus the
        // slack.
        if (line.width > width - 8 + 0.5F) return false;
    }
    return true;
}

TEST_F(BlockFit, ACoverBoxOfTheBlocksColoursAroundTheSourceAtItsLineHeight) {
    // The first colour becomes the background and the second the text. White space at both ends is
    // trimmed, and "\r\n" as well as a lone "\r" become "\n".
    const auto fitted = fit_block_text(block(300, 70, 30, true), "  Hi\r\nthere\rnow \n", 0x0A6E31, 0xF0E1D2);
    ASSERT_TRUE(fitted);
    const auto& text = fitted->annotation;
    EXPECT_FALSE(fitted->overflow);
    EXPECT_EQ(text.tool, annotation::Tool::Text);
    EXPECT_EQ(text.text, "Hi\nthere\nnow");
    // The block inflated by 3 on every side.
    ASSERT_EQ(text.points.size(), 2u);
    EXPECT_EQ(text.points[0], (annotation::Point{37, 27}));
    // 40 + 300 + 3 = 343 and 30 + 70 + 3 = 103.
    EXPECT_EQ(text.points[1], (annotation::Point{343, 103}));
    EXPECT_EQ(text.style.color, 0xF0E1D2u);
    EXPECT_TRUE(text.style.text.background);
    EXPECT_EQ(text.style.text.background_color, 0x0A6E31u);
    EXPECT_EQ(text.style.text.background_opacity, 1.0F);
    EXPECT_EQ(text.style.text.background_radius, 0.0F);
    EXPECT_EQ(text.style.text.alignment, annotation::TextAlignment::Center);
    // Three lines do not fit 76 pixels at 24 points: the size came down to the largest that fits.
    EXPECT_LT(text.style.font_size, 24.0F);
    EXPECT_TRUE(fits_at(text, text.style.font_size));
    // Together with the line above this pins the largest size: one point more no longer fits.
    EXPECT_FALSE(fits_at(text, text.style.font_size + 1));
}

TEST_F(BlockFit, TheSizeIsClampedAndALongTextGrowsTheBoxDownwardsOnly) {
    struct Case {
        const char* name;
        ImageTextBlock block;
        const char* translation;
        float size;
        bool overflow;
    };
    // The first two blocks have room to spare, so only the clamp to 9–160 sets their size. The
    // third is too small even at 9 points.
    const Case cases[] = {
        {"a small line height starts at 9", block(400, 40, 5), "ok", 9, false},
        {"a huge one stops at 160", block(4000, 600, 400), "ok", 160, false},
        {"a long text in a small block", block(60, 12, 10),
         "A translation much longer than the text it replaces, which cannot fit", 9, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fitted = fit_block_text(c.block, c.translation, 0xFFFFFF, 0x1F2328);
        ASSERT_TRUE(fitted);
        EXPECT_EQ(fitted->annotation.style.font_size, c.size);
        EXPECT_EQ(fitted->overflow, c.overflow);
        EXPECT_EQ(fitted->annotation.style.text.alignment, annotation::TextAlignment::Left);
        const auto& points = fitted->annotation.points;
        EXPECT_EQ(points[0].x, c.block.x - 3);
        // The width is the same with and without overflow; only the bottom edge may move.
        EXPECT_EQ(points[1].x, c.block.x + c.block.width + 3);
        EXPECT_EQ(points[0].y, c.block.y - 3);
        if (!c.overflow) {
            EXPECT_EQ(points[1].y, c.block.y + c.block.height + 3);
            continue;
        }
        // Tall enough for the whole text at 9 points.
        const auto layout = annotation::layout_text_annotation(fitted->annotation);
        ASSERT_TRUE(layout);
        EXPECT_GT(points[1].y, c.block.y + c.block.height + 3);
        // The grown box ends exactly where the text laid out at the final size ends.
        EXPECT_FLOAT_EQ(points[1].y - points[0].y, layout->height);
    }
}

}  // namespace
}  // namespace brivanta::translate
