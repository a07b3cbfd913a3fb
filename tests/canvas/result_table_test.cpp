/*
 * Covers how a recognised table is stored beside its text result and when its tab-separated text
 * may be used again. Installing keeps the grid, its TSV and the anchors only if the anchors are
 * usable, but keeps the state itself either way. Reading the TSV back then demands the same key,
 * owner, result address and exact text. The last two tests deal with byte positions in UTF-8 text,
 * for copying a range and for selecting one.
 */
#include <gtest/gtest.h>

#include "canvas/text_result/result_table.hpp"
#include "content_key_fixture.hpp"

namespace brivanta::canvas {
namespace {

using testing::key_with;

// A header row spanning both columns over a row of two cells.
ocr::TableGrid header_grid() {
    // Both axes have edges at 0, 10 and 20, so the header cell is 20 wide and each cell below it
    // is 10 × 10.
    ocr::TableGrid grid{{0, 10, 20}, {0, 10, 20}, {}, 1.0f, ocr::TableSource::Lines};
    grid.cells = {{"h", 0, 0, 1, 2, 0, 0, 20, 10, 1.0f},
                  {"1", 1, 0, 1, 1, 0, 10, 10, 10, 1.0f},
                  {"2", 1, 1, 1, 1, 10, 10, 10, 10, 1.0f}};
    return grid;
}

// The anchor check depends on the number of lines, so they are given as a count with default
// contents and are not derived from the text.
ocr::OcrResult recognised(std::string text, std::size_t lines) {
    ocr::OcrResult result;
    result.text = std::move(text);
    result.lines.resize(lines);
    return result;
}

const int kShown = 0;  // stands for the shown text result, by address

TEST(ResultTable, GridKeptOnlyWithRisingAnchorsBelowTheLineCount) {
    struct Case {
        const char* what;
        std::optional<std::vector<std::uint64_t>> anchors;
        bool kept;
    };
    // Anchors must rise strictly and stay below the line count: with 3 lines, 0 and 2 pass, 1 and
    // 1 repeat, and 3 is one past the last index.
    const Case cases[] = {
        {"no anchors", std::nullopt, true},
        {"rising", std::vector<std::uint64_t>{0, 2}, true},
        {"repeated", std::vector<std::uint64_t>{1, 1}, false},
        {"past the lines", std::vector<std::uint64_t>{0, 3}, false},
    };
    for (const Case& c : cases) {
        ocr::TableRecognitionResult table;
        table.table = header_grid();
        table.covered_lines = c.anchors;
        table.note = core::BilingualText{"注", "note"};
        const auto installed = install_result_table(recognised("h\n1 2\nx", 3), &kShown, key_with(4), 9, table);
        // Bad anchors cost the grid, not the state: the text, the note and table_present remain,
        // so the caller can still tell that a table was recognised.
        ASSERT_TRUE(installed.state) << c.what;
        EXPECT_TRUE(installed.table_present) << c.what;
        EXPECT_EQ(installed.note->en, "note") << c.what;
        EXPECT_EQ(installed.state->grid.has_value(), c.kept) << c.what;
        EXPECT_EQ(installed.state->tsv.has_value(), c.kept) << c.what;
        EXPECT_EQ(installed.state->anchors.has_value(), c.kept && c.anchors) << c.what;
        EXPECT_EQ(installed.state->text, "h\n1 2\nx") << c.what;
    }
    // No table result: no state.
    const auto none = install_result_table(recognised("x", 1), &kShown, key_with(4), 9, std::nullopt);
    EXPECT_FALSE(none.state);
    EXPECT_FALSE(none.table_present);
}

TEST(ResultTable, TextOnlyWhileEverythingStillMatches) {
    ocr::TableRecognitionResult table;
    table.table = header_grid();
    const auto state = *install_result_table(recognised("h\n1 2", 2), &kShown, key_with(4), 9, table).state;
    ASSERT_TRUE(matching_table_text(state, key_with(4), 9, &kShown, "h\n1 2"));
    EXPECT_EQ(*matching_table_text(state, key_with(4), 9, &kShown, "h\n1 2"), *state.tsv);

    // Same value as kShown at another address, so an equal result does not count as the same one.
    const int other = 0;
    auto moved = key_with(4, {11, 10, 50, 40});
    auto refreshed = key_with(4);
    refreshed.source.solid_colour = std::array<std::uint8_t, 4>{1, 2, 3, 4};
    struct Case {
        const char* what;
        render::CaptureContentKey key;
        std::uint64_t owner;
        const void* result;
        std::string_view text;
    };
    // Each row differs from the installed state in one respect, so every part of the match has to
    // be checked by itself.
    const Case differing[] = {
        {"a trailing line break", key_with(4), 9, &kShown, "h\n1 2\n"},
        {"one character edited", key_with(4), 9, &kShown, "h\n1 3"},
        {"another revision", key_with(5), 9, &kShown, "h\n1 2"},
        {"the area moved", moved, 9, &kShown, "h\n1 2"},
        {"another source", refreshed, 9, &kShown, "h\n1 2"},
        {"another owner", key_with(4), 8, &kShown, "h\n1 2"},
        {"an equal but other result", key_with(4), 9, &other, "h\n1 2"},
    };
    for (const Case& c : differing)
        EXPECT_FALSE(matching_table_text(state, c.key, c.owner, c.result, c.text)) << c.what;

    // A state whose grid was dropped has no text even when everything matches.
    table.covered_lines = std::vector<std::uint64_t>{1, 1};
    const auto dropped = *install_result_table(recognised("h\n1 2", 2), &kShown, key_with(4), 9, table).state;
    EXPECT_FALSE(matching_table_text(dropped, key_with(4), 9, &kShown, "h\n1 2"));
}

TEST(TextRangeCopy, RangeOnCharacterBoundariesElseTheWholeText) {
    const std::string_view text = "ab中文cd";  // 中 and 文 are three bytes each: 2 … 5, 5 … 8
    struct Case {
        const char* what;
        std::size_t start, end;
        bool whole;
        std::optional<std::string_view> expected;
    };
    // The end is exclusive: 8 … 10 takes the last two bytes, "cd". A start of 3 lies within 中, so
    // the whole text is returned instead of a broken character.
    const Case cases[] = {
        {"a range", 2, 8, false, "中文"},
        {"up to the end", 8, 10, false, "cd"},
        {"start inside a character", 3, 8, false, text},
        {"empty range", 4, 4, false, text},
        {"reversed", 8, 2, false, text},
        {"whole", 2, 8, true, text},
    };
    for (const Case& c : cases) EXPECT_EQ(text_range_to_copy(text, c.start, c.end, c.whole), c.expected) << c.what;
    // Blank text gives no value, as opposed to an empty string.
    EXPECT_FALSE(text_range_to_copy(" \n\t \r\n", 0, 2, false));
}

// Unlike a copy range, a bad selection is repaired, not widened to the whole text. In the last
// check 7 lies within 文 and moves to 5, 3 lies within 中 and moves to 2, and the pair comes out in
// order as 2 … 5.
TEST(TextResultSelection, PositionsMoveBackToCharacterStartsAndAreOrdered) {
    EXPECT_EQ(new_text_result_selection("hello world", 5, 2), (TextResultSelection{2, 5}));
    // Inside 中 (bytes 2 … 5) the position moves to its first byte; past the end to the length.
    EXPECT_EQ(new_text_result_selection("ab中文", 4, 99), (TextResultSelection{2, 8}));
    EXPECT_EQ(new_text_result_selection("ab中文", 7, 3), (TextResultSelection{2, 5}));
}

}  // namespace
}  // namespace brivanta::canvas
