/*
 * Checks how text is cut into lines: wrapping to a width, breaking at line feeds, measuring
 * unwrapped lines and finding the places where a break is allowed. Lines are byte ranges into the
 * UTF-8 text, start included and end excluded, so the expected offsets count bytes and not
 * characters.
 */
#include "text/lines.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/offscreen_qt.hpp"

namespace brivanta::text {
namespace {

// Measuring needs a GUI application for its font database; tests run without a display.
class LinesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::start_offscreen_qt(); }
};

Font test_font() {
    FontSpec spec;
    spec.pixel_size = 18;
    return Font(spec);
}

TEST_F(LinesTest, WrappedLinesCoverTheTextInOrderAndFit) {
    const std::string text = "The quick brown fox 跳过 the lazy dog and a second sentence";
    const Font font = test_font();
    // From a narrow box that forces many breaks to a wide one that needs few; the same rules must
    // hold for each.
    for (const float width : {60.0F, 125.0F, 400.0F}) {
        SCOPED_TRACE(width);
        const auto lines = wrap_text(text, font, width);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front().start, 0u);
        EXPECT_EQ(lines.back().end, text.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // With the checks on the first start and last end, this shows that no byte is lost or
            // repeated, the spaces at a break included.
            if (i > 0) {
                EXPECT_EQ(lines[i].start, lines[i - 1].end);
            }
            EXPECT_LE(lines[i].width, width);
        }
    }
}

// Wrapped text still breaks at each line feed, which ends the line before it (a blank line
// included), however wide the box.
TEST_F(LinesTest, WrappedLinesBreakAtEveryLineFeed) {
    const std::string text = "Meeting notes\n\nBuy milk and call 安娜";
    const auto lines = wrap_text(text, test_font(), 2000);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(text.substr(lines[0].start, lines[0].end - lines[0].start), "Meeting notes\n");
    EXPECT_EQ(text.substr(lines[1].start, lines[1].end - lines[1].start), "\n");
    EXPECT_EQ(text.substr(lines[2].start, lines[2].end - lines[2].start), "Buy milk and call 安娜");
}

// The sample has four lines, the second of them empty, and the widest is neither first nor last.
// Empty text still counts as one line.
TEST_F(LinesTest, MeasuresEveryLineFeedSeparatedLine) {
    const Font font = test_font();
    const LinesExtent extent = measure_lines("ab\n\nwidest line\nc", font);
    EXPECT_EQ(extent.count, 4u);
    EXPECT_FLOAT_EQ(extent.widest, font.advance("widest line"));
    EXPECT_EQ(measure_lines("", font).count, 1u);
}

struct BreakCase {
    const char* name;
    std::string text;
    std::vector<std::size_t> want;
};

// Offsets name the byte where the next line would start. Each ideograph takes three bytes, so four
// of them give 3, 6 and 9; the end of the text, 12, is not listed.
TEST_F(LinesTest, FindsLineBreakOpportunities) {
    const BreakCase cases[] = {
        {"empty", "", {}},
        {"one word", "word", {}},
        {"after a space", "hello world", {6}},
        {"between ideographs", "你好世界", {3, 6, 9}},
        {"not inside a cluster", "e\u0301e\u0301", {}},
        {"after a line feed", "ab\ncd", {3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(line_break_opportunities(c.text), c.want);
    }
}

} // namespace
} // namespace brivanta::text
