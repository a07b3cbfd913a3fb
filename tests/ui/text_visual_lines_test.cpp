#include <gtest/gtest.h>

#include <string>

#include "support/offscreen_qt.hpp"
#include "ui/text.hpp"
#include "ui/text_visual_lines.hpp"

// A hand-made layout of "abcd efg\nhi": line 0 "abcd " (bytes 0 … 5, the space kept as a stop),
// line 1 "efg" (5 … 8), line 2 "hi" (9 … 11), 10 points high each; every byte 10 points wide except
// "b", 30 points, so that the lines' stops do not line up.
namespace brivanta::ui {
namespace {

VisualLine line(std::size_t start, std::vector<float> widths, float top) {
    VisualLine l{start, start + widths.size(), top, 10, {{start, 0}}};
    float x = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) l.stops.push_back({start + i + 1, x += widths[i]});
    return l;
}

VisualLines sample() {
    return {{line(0, {10, 30, 10, 10, 10}, 0), line(5, {10, 10, 10}, 10), line(9, {10, 10}, 20)}, 100, 30};
}

TEST(TextVisualLines, APointFindsTheNearestCaretStopOfItsLine) {
    const auto layout = sample();
    struct Case {
        float x, y;
        std::size_t byte;
    } cases[] = {
        {0, 0, 0}, {24, 5, 1}, {26, 5, 2}, {41, 5, 2}, {200, 5, 5},  // line 0; "b" spans 10 … 40
        {14, 15, 6}, {16, 15, 7}, {-5, 15, 5},                      // line 1
        {12, 25, 10}, {300, 99, 11}, {3, -40, 0},                   // line 2, and past the text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(byte_at_point(layout, c.x, c.y), c.byte);
    }
}

TEST(TextVisualLines, UpAndDownKeepTheRememberedPlaceAcrossShorterLines) {
    const auto layout = sample();
    struct Case {
        std::size_t byte;
        bool down;
        std::optional<float> remembered;
        VerticalCaretMove move;
    } cases[] = {
        {2, true, std::nullopt, {8, 40}},   // x 40 on line 0 → the end of "efg" (30) is nearest
        {8, true, 40.0F, {11, 40}},         // remembered 40 → the end of "hi" (20)
        {11, false, 40.0F, {8, 40}},        // back up, still at the remembered place
        {8, false, 40.0F, {2, 40}},         // line 0 has a stop at 40
        {6, false, std::nullopt, {1, 10}},  // x 10 on line 1 → after "a"
        {3, false, std::nullopt, {0, 50}},  // from the first line up: the text's start
        {10, true, std::nullopt, {11, 10}}, // from the last line down: the text's end
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.byte);
        EXPECT_EQ(move_caret_vertically(layout, c.byte, c.down, c.remembered, 11), c.move);
    }
}

TEST(TextVisualLines, ALineIsRevealedAtTheNearerEdgeOfTheViewport) {
    struct Case {
        const char* what;
        float top, bottom, offset, overflow;
        float revealed;
    } cases[] = {
        {"visible keeps the offset", 20, 30, -10, 100, -10},
        {"above aligns with the top", 20, 30, -40, 100, -20},
        {"below aligns with the bottom", 80, 90, -10, 100, -40},
        {"taller than the viewport aligns with the top", 60, 120, -10, 100, -60},
        {"kept within the overflow", 180, 190, 0, 100, -100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(line_reveal_offset(c.top, c.bottom, 50, c.offset, c.overflow), c.revealed);
    }
}

class TextVisualLinesLaidOut : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::start_offscreen_qt(); }
};

TEST_F(TextVisualLinesLaidOut, TheLinesCoverTheTextInOrderAndBreakAtLineFeeds) {
    const std::string text = "one two three four five six seven\n\neight";
    TextStyle style;
    style.size = 12;
    const auto layout = lay_out_visual_lines(text, style, 60);
    ASSERT_GE(layout.lines.size(), 4u);
    std::size_t at = 0;
    for (const auto& l : layout.lines) {
        EXPECT_GE(l.start, at);
        EXPECT_LE(l.end, text.size());
        EXPECT_EQ(l.stops.front().byte, l.start);
        EXPECT_EQ(l.stops.back().byte, l.end);
        EXPECT_LE(l.stops.back().x, 60.5F) << text.substr(l.start, l.end - l.start);
        at = l.end;
    }
    // The empty paragraph is a line of its own, and "eight" starts the last one.
    EXPECT_EQ(layout.lines.back().start, text.find("eight"));
    EXPECT_EQ(layout.lines[layout.lines.size() - 2].start, layout.lines[layout.lines.size() - 2].end);
    EXPECT_FLOAT_EQ(layout.height, layout.lines.back().top + layout.lines.back().height);
}

}  // namespace
}  // namespace brivanta::ui
