/*
 * Checks caret movement over text that cannot be edited, from the boundary and line lookups up to
 * the handling of a key press. One mixed Latin and CJK string serves each test, and the expected
 * values are byte offsets into it, so changing that string shifts nearly every number below.
 */
#include <gtest/gtest.h>

#include <string>

#include "ocr/readonly_navigation.hpp"

// The caret over read-only text "ab 中文\ncd  ef": a Latin word, a CJK word, a line feed and two
// words split by two spaces. Byte offsets: "ab" 0-2, " " 2-3, "中" 3-6, "文" 6-9, "\n" 9-10,
// "cd" 10-12, "  " 12-14, "ef" 14-16.
namespace brivanta::ocr {
namespace {

// The CJK bytes are hex escapes, which swallow any hex digits that follow; the line feed escape is
// what keeps "cd" out of the last one.
const std::string kText = "ab \xE4\xB8\xAD\xE6\x96\x87\ncd  ef";

TEST(ReadonlyNavigation, BoundariesAndLines) {
    EXPECT_EQ(floor_grapheme_boundary(kText, 4), 3u);  // inside "中"
    EXPECT_EQ(floor_grapheme_boundary(kText, 99), kText.size());
    // Line bounds leave out the line feed: offset 9, just before it, still belongs to the first
    // line, and the second starts at 10.
    EXPECT_EQ(logical_line_bounds(kText, 4), (std::pair<std::size_t, std::size_t>{0, 9}));
    EXPECT_EQ(logical_line_bounds(kText, 9), (std::pair<std::size_t, std::size_t>{0, 9}));
    EXPECT_EQ(logical_line_bounds(kText, 11), (std::pair<std::size_t, std::size_t>{10, 16}));
}

// Moving right from 2 skips the blank and stops at 9, the end of the CJK word; moving left from 10
// crosses the line feed and stops at that word's start, 3. At either end of the text the caret
// stays put.
TEST(ReadonlyNavigation, WordMovesSkipBlanksToTheNextWordsEnds) {
    struct Case {
        std::size_t caret;
        bool rightwards;
        std::size_t want;
    } cases[] = {{0, true, 2}, {2, true, 9}, {12, true, 16}, {16, true, 16},
                 {16, false, 14}, {14, false, 10}, {10, false, 3}, {1, false, 0}, {0, false, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(word_move_target(kText, c.caret, c.rightwards), c.want) << c.caret << (c.rightwards ? " right" : " left");
    }
}

TEST(ReadonlyNavigation, MovesCollapseExtendAndReachLineAndTextEnds) {
    struct Case {
        const char* name;
        std::size_t start, end;
        bool reversed;
        const char* key;
        bool extend, by_word;
        // The expected move is anchor, then caret. A reversed selection 6-11 has its caret at 6,
        // so shift+left keeps anchor 11 and gives {11, 3}.
        CaretMove want;
    } cases[] = {
        {"right over a CJK grapheme", 3, 3, false, "right", false, false, {6, 6}},
        {"shift+left from a reversed selection", 6, 11, true, "left", true, false, {11, 3}},
        {"left collapses to the start", 6, 11, false, "left", false, false, {6, 6}},
        {"right collapses to the end", 6, 11, true, "right", false, false, {11, 11}},
        {"ctrl+shift+right", 0, 0, false, "right", true, true, {0, 2}},
        {"home on the second line", 14, 14, false, "home", false, false, {10, 10}},
        {"shift+end on the first line", 1, 1, false, "end", true, false, {1, 9}},
        {"ctrl+end", 1, 1, false, "end", false, true, {16, 16}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(move_readonly_caret(kText, c.start, c.end, c.reversed, c.key, c.extend, c.by_word), c.want) << c.name;
    }
    // An unhandled key yields no move, which differs from a move that leaves the caret in place.
    EXPECT_FALSE(move_readonly_caret(kText, 0, 0, false, "up", false, false));
}

}  // namespace
}  // namespace brivanta::ocr
