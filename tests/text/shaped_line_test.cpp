#include "text/shaped_line.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/offscreen_qt.hpp"
#include "text/font.hpp"

namespace brivanta::text {
namespace {

// Shaping needs a GUI application for its font database; tests run without a display. The texts
// keep to glyphs of the faces asked for: Qt leaks the patterns of fallback faces it looks up under
// the offscreen platform.
class ShapedLineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::start_offscreen_qt(); }
};

Font font_of_size(int pixel_size, const char* family = "Microsoft YaHei UI") {
    FontSpec spec;
    spec.family = family;
    spec.fallback = FontFallback::cjk_and_emoji;
    spec.pixel_size = pixel_size;
    return Font(spec);
}

TEST_F(ShapedLineTest, MapsByteIndicesAndPositions) {
    const std::string text = "a你𠮷b"; // bytes: a=0, 你=1..3, 𠮷 (U+20BB7)=4..7, b=8
    const ShapedLine line = shape_line(text, font_of_size(16));
    EXPECT_EQ(line.x_for_index(0), 0);
    const float after_a = line.x_for_index(1);
    const float after_han = line.x_for_index(4);
    const float after_pair = line.x_for_index(8);
    EXPECT_GT(after_a, 0);
    EXPECT_GT(after_han, after_a);
    EXPECT_GT(after_pair, after_han);
    EXPECT_NEAR(line.x_for_index(text.size()), line.width(), 0.5f);
    // A position inside a character snaps to one of its edges, never into its bytes.
    const std::size_t inside_pair = line.index_for_x(after_han + 1);
    EXPECT_TRUE(inside_pair == 4 || inside_pair == 8) << inside_pair;
    EXPECT_EQ(line.index_for_x(-10), 0u);
    EXPECT_EQ(line.index_for_x(line.width() + 50), text.size());
    // A byte inside a character stands for its start.
    EXPECT_EQ(line.x_for_index(6), after_han);
}

TEST_F(ShapedLineTest, CaretStopsKeepClustersWholeAndCountBothUnits) {
    // e=0 and its combining acute=1..2 form one cluster; x=3; U+20BB7=4..7 is two UTF-16 units.
    const ShapedLine line = shape_line("e\xCC\x81x\xF0\xA0\xAE\xB7", font_of_size(20));
    EXPECT_EQ(line.caret_stops(), (std::vector<CaretStop>{{0, 0}, {3, 2}, {4, 3}, {8, 5}}));
    EXPECT_EQ(line.utf16_length(), 5u);
    EXPECT_FALSE(line.is_cursor_position(1));
    EXPECT_FALSE(line.is_cursor_position(4));
    EXPECT_TRUE(line.is_cursor_position(5));

    const ShapedLine empty = shape_line("", font_of_size(20));
    EXPECT_EQ(empty.caret_stops(), (std::vector<CaretStop>{{0, 0}}));
    EXPECT_EQ(empty.width(), 0.0F);
}

// A right-to-left word ends at its left edge: its width is not the caret x of its end.
TEST_F(ShapedLineTest, RightToLeftWidthIsNotTheEndCaret) {
    const std::string word = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85"; // four Arabic letters
    const ShapedLine line = shape_line(word, font_of_size(20, "DejaVu Sans"));
    EXPECT_GT(line.width(), 10.0F);
    EXPECT_NEAR(line.x_for_index(0), line.width(), 0.5F);
    EXPECT_NEAR(line.x_for_index(word.size()), 0.0F, 0.5F);
}

} // namespace
} // namespace brivanta::text
