// Up and Down in a line retry's candidate text: by visual line, never above the first or below the
// last, and back to the same x.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "pin_window/pin_candidate_keys.hpp"
#include "pin_window/pin_retry_state.hpp"
#include "support/offscreen_qt.hpp"

namespace brivanta::pin_window {
namespace {

// "abc def" over "ghi", as painted.
PinRetryCandidate two_line_candidate(std::size_t caret) {
    PinCandidateLines lines;
    // Ranges are start and end offsets with the end left out. The line feed at offset 7 belongs to
    // neither line, which is why the second starts at 8.
    lines.lines = {{0, 7}, {8, 11}};
    lines.line_height = 16;
    PinRetryCandidate candidate;
    candidate.text = std::make_shared<const std::string>("abc def\nghi");
    // Equal start and end make a bare caret with nothing selected.
    candidate.start = candidate.end = caret;
    candidate.layout = PinCandidateLayout{std::make_shared<const PinCandidateLines>(lines), {}, 0, 0, 1};
    return candidate;
}

TEST(PinCandidateKeys, UpAndDownMoveByVisualLineAndStopAtTheEnds) {
    testing::start_offscreen_qt();
    struct Case {
        const char* what;
        std::size_t caret;
        bool down, extend;
        bool moved;
        std::optional<std::size_t> remembered;
        // Bounds rather than exact offsets, because the column reached on the other line depends
        // on glyph widths. Down from caret 2 may land anywhere from 8 to 11, while a refused move
        // has both bounds at the old caret.
        std::size_t lowest_start, highest_end;
    };
    const Case cases[] = {
        {"Up on the first line stays and remembers nothing", 2, false, false, false, std::nullopt, 2, 2},
        {"Down on the last line stays and remembers nothing", 9, true, false, false, std::nullopt, 9, 9},
        {"Down from the first line lands on the second", 2, true, false, true, 1, 8, 11},
        {"Shift+Down keeps the anchor where it was", 2, true, true, true, 1, 2, 11},
    };
    for (const auto& c : cases) {
        // Built anew for each case, since a move changes the caret and the remembered line.
        auto candidate = two_line_candidate(c.caret);
        EXPECT_EQ(move_candidate_by_line(candidate, c.down, c.extend), c.moved) << c.what;
        EXPECT_EQ(candidate.remembered.has_value(), c.remembered.has_value()) << c.what;
        if (candidate.remembered && c.remembered) {
            EXPECT_EQ(candidate.remembered->line, *c.remembered) << c.what;
        }
        EXPECT_GE(candidate.start, c.lowest_start) << c.what;
        EXPECT_LE(candidate.end, c.highest_end) << c.what;
        // Extending downwards moves only the end, so the start must still be exactly the old
        // caret.
        if (c.extend) {
            EXPECT_EQ(candidate.start, c.caret) << c.what;
        }
    }
}

TEST(PinCandidateKeys, DownThenUpComesBackToTheSameCaret) {
    testing::start_offscreen_qt();
    auto candidate = two_line_candidate(2);
    ASSERT_TRUE(move_candidate_by_line(candidate, true, false));
    // The refused move must leave the caret and the remembered position alone, or the Up that
    // follows could not return to offset 2.
    ASSERT_FALSE(move_candidate_by_line(candidate, true, false)) << "already on the last line";
    ASSERT_TRUE(move_candidate_by_line(candidate, false, false));
    EXPECT_EQ(candidate.start, 2u);
    EXPECT_EQ(candidate.end, 2u);
    ASSERT_TRUE(candidate.remembered);
    // The remembered line follows the move: it was 1 after Down and is 0 again after Up.
    EXPECT_EQ(candidate.remembered->line, 0u);
}

}  // namespace
}  // namespace brivanta::pin_window
