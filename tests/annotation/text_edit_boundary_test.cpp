/*
 * Checks the functions that decide where a text caret or selection may stand. Offsets are UTF-8
 * byte positions, but movement and selection go by grapheme cluster, so a caret does not stop
 * between a letter and its accent or inside a joined emoji. The tests cover single boundaries,
 * caret moves by direction name, truncation, explicit range selection and the word under an
 * offset.
 */
#include <gtest/gtest.h>

#include <string>

#include "annotation/text/edit_boundary.hpp"

namespace brivanta::annotation {
namespace {

// "e" + combining acute (3 bytes), a family emoji joined with ZWJ (25 bytes), "x".
const std::string kCombining = "e\xCC\x81";
const std::string kFamily = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7\xE2\x80\x8D\xF0\x9F\x91\xA6";
// The cluster boundaries are at 0, 3, 28 and 29.
const std::string kText = kCombining + kFamily + "x";

TEST(CaretMovement, MovesByGraphemeCluster) {
    const std::size_t after_combining = kCombining.size();
    const std::size_t after_family = after_combining + kFamily.size();
    std::vector<std::size_t> stops{0};
    std::size_t caret = 0;
    // There are three clusters, so the fourth move starts at the end and has to stay there.
    for (int i = 0; i < 4; ++i) {
        caret = move_text_caret(kText, caret, caret, false, "right", false, false).caret;
        stops.push_back(caret);
    }
    EXPECT_EQ(stops, (std::vector<std::size_t>{0, after_combining, after_family, kText.size(), kText.size()}));
    caret = move_text_caret(kText, after_family, after_family, false, "left", false, false).caret;
    EXPECT_EQ(caret, after_combining);

    // An offset inside a cluster snaps to its boundaries.
    EXPECT_EQ(previous_text_boundary(kText, after_combining + 5), after_combining);
    // Offset 8 lies inside the emoji: the previous boundary is its start at 3, the ceiling its end
    // at 28.
    EXPECT_EQ(ceil_text_boundary(kText, after_combining + 5), after_family);
    EXPECT_EQ(next_text_boundary(kText, 1), after_combining);
    // No caret stands between CR and LF.
    EXPECT_EQ(previous_text_boundary("a\r\nb", 2), 1u);
}

TEST(CaretMovement, LinesSelectionAndTruncation) {
    // The lines cover bytes 0–2, 4–6 and 7–10; the line range leaves out the line break, including
    // the carriage return.
    const std::string text = "ab\r\ncd\nxyz";
    EXPECT_EQ(text_line_range(text, 0), (std::pair<std::size_t, std::size_t>{0, 2}));
    EXPECT_EQ(text_line_range(text, 5), (std::pair<std::size_t, std::size_t>{4, 6}));
    EXPECT_EQ(move_text_caret(text, 5, 5, false, "down", false, false).caret, 8u);  // keeps column 1
    EXPECT_EQ(move_text_caret(text, 9, 9, false, "up", false, false).caret, 6u);    // line too short: its end
    EXPECT_EQ(move_text_caret(text, 5, 5, false, "home", false, false).caret, 4u);
    // With the last argument set, "end" goes to the end of the text, 10, instead of the end of the
    // line, 6.
    EXPECT_EQ(move_text_caret(text, 5, 5, false, "end", false, true).caret, text.size());
    // The argument after the direction keeps the anchor and moves the caret alone. Without it, as
    // in the next case, a left move collapses the selection to its start and does not step back
    // from 5.
    EXPECT_EQ(move_text_caret(text, 1, 1, false, "right", true, false), (AnchorCaret{1, 2}));
    EXPECT_EQ(move_text_caret(text, 1, 5, false, "left", false, false), (AnchorCaret{1, 1}));
    EXPECT_EQ(text_selection_for_position(text, 1, 1, false, 8, true), (AnchorCaret{1, 8}));

    EXPECT_EQ(truncate_to_graphemes(kText, 1), "");  // even the first cluster holds two characters
    // The limit counts code points, while the cut falls between clusters. The letter with its
    // accent counts 2 and the emoji 4 + 3 joiners = 7, so 8 stops before the emoji and 9 takes it
    // in.
    EXPECT_EQ(truncate_to_graphemes(kText, 2), kCombining);
    EXPECT_EQ(truncate_to_graphemes(kText, 8), kCombining);
    EXPECT_EQ(truncate_to_graphemes(kText, 9), kCombining + kFamily);
    EXPECT_EQ(truncate_to_graphemes("abc", 5), "abc");
}

struct RangeCase {
    const char* name;
    std::size_t start;
    std::size_t end;
    bool accepted;
    // Compared for accepted cases; after a refusal the earlier selection is expected instead.
    TextSelection want;
};

TEST(SelectTextRange, RefusesSplitCharactersAndWidensToClusters) {
    const std::size_t family_start = kCombining.size();
    // Splitting a character is refused, but splitting a cluster between characters is widened. The
    // accent is bytes 1 and 2, so 1–3 is a whole character and grows to 0–3, while an end at 2
    // cuts it.
    const RangeCase cases[] = {
        {"whole text", 0, kText.size(), true, {0, kText.size(), false}},
        {"empty at a boundary", family_start, family_start, true, {family_start, family_start, false}},
        {"accent alone widens to its cluster", 1, 3, true, {0, 3, false}},
        {"one emoji of the family widens to all", family_start, family_start + 4, true,
         {family_start, family_start + kFamily.size(), false}},
        {"end inside a multi-byte character", 0, 2, false, {}},
        {"start inside a multi-byte character", family_start + 1, kText.size(), false, {}},
        {"end before start", 3, 1, false, {}},
        {"end past the text", 0, kText.size() + 1, false, {}},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TextSelection before{2, 2, true};
        // The caret starts with a composition in progress. Accepting a range ends it; a refusal
        // must leave both it and the selection as they were.
        TextEditCaret edit{before, std::pair<std::size_t, std::size_t>{0, 1}};
        EXPECT_EQ(select_text_range(edit, kText, c.start, c.end), c.accepted);
        EXPECT_EQ(edit.selection, c.accepted ? c.want : before);
        EXPECT_EQ(edit.composition.has_value(), !c.accepted);
    }
}

// The word under an offset by Unicode word segmentation: letters with their combining marks,
// none on spaces and punctuation, the last word at the end of the text.
TEST(TextWordRange, TheWordAroundAnOffset) {
    const std::string text = "h\xC3\xA9llo, w" + kCombining + "rld";  // "héllo, wéːrld": é 2 bytes, e + acute 3
    using Range = std::optional<std::pair<std::size_t, std::size_t>>;
    // The words cover 0–6 and 8–15. Offset 6 is the comma and gives none although the first word
    // ends there, while 15 still finds the last word. Offset 10, inside the second word's cluster,
    // gives the whole word.
    const std::pair<std::size_t, Range> cases[] = {
        {0, Range{{0, 6}}}, {3, Range{{0, 6}}}, {6, std::nullopt}, {7, std::nullopt},
        {8, Range{{8, 15}}}, {10, Range{{8, 15}}}, {15, Range{{8, 15}}},
    };
    for (const auto& [offset, want] : cases) EXPECT_EQ(text_word_range(text, offset), want) << offset;
    EXPECT_EQ(text_word_range("", 0), std::nullopt);
}

}  // namespace
}  // namespace brivanta::annotation
