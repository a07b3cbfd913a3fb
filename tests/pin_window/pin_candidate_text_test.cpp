// The candidate text's scroll to the caret and the visual line a caret stands on.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pin_window/pin_candidate_text.hpp"
#include "support/offscreen_qt.hpp"

namespace brivanta::pin_window {
namespace {

TEST(PinCandidateText, RevealBringsTheRangeIntoTheViewportWithinTheScrollLimits) {
    struct Case {
        const char* what;
        double a, b, c, d, f, g;
        std::optional<float> want;
    };
    const double nan = std::nan("");
    // Offsets run from 0 down to minus the maximum, and nullopt means leave the scroll alone,
    // either because no move is needed or because the input makes no sense. In the "below" case
    // the range ends at 130, 20 past the viewport's 110, so -50 becomes -70. In the taller case a
    // range of 70 cannot fit in 50, so its top at 20 goes to 0 and -10 becomes -30. At the
    // maximum, -190 - 70 would be -260 and is held at -200.
    const Case cases[] = {
        {"inside: no move", 0, 100, -20, 200, 10, 30, std::nullopt},
        {"above: its top to the viewport's top", 10, 110, -50, 200, 0, 16, -40.0F},
        {"below: its bottom to the viewport's bottom", 10, 110, -50, 200, 100, 130, -70.0F},
        {"taller than the viewport: aligned with its top, though it starts inside", 0, 50, -10, 300, 20, 90, -30.0F},
        {"held at the maximum", 0, 100, -190, 200, 150, 170, -200.0F},
        {"held at 0", 0, 100, -5, 200, -20, -4, 0.0F},
        {"already at 0: nothing moves", 0, 100, 0, 200, -20, -4, std::nullopt},
        {"offset above 0", 0, 100, 5, 200, -20, -4, std::nullopt},
        {"offset past the maximum", 0, 100, -201, 200, 150, 170, std::nullopt},
        {"empty viewport", 100, 100, -5, 200, 150, 170, std::nullopt},
        {"negative maximum", 0, 100, 0, -1, 150, 170, std::nullopt},
        {"reversed range", 0, 100, -5, 200, 170, 150, std::nullopt},
        {"not a number", 0, 100, -5, 200, nan, 170, std::nullopt},
    };
    // Exact comparison of floats works because the expected offsets are whole numbers.
    for (const auto& c : cases) EXPECT_EQ(reveal_range_offset(c.a, c.b, c.c, c.d, c.f, c.g), c.want) << c.what;
}

TEST(PinCandidateText, LinesBreakAtEachLineFeedEvenWhenTheTextFitsTheWidth) {
    testing::start_offscreen_qt();
    using Lines = std::vector<std::pair<std::size_t, std::size_t>>;
    struct Case {
        const char* what;
        std::string text;
        Lines want;
    };
    // A line feed is left out of both neighbouring ranges, so each one leaves a gap of 1: in
    // "a\n\nb" the feeds at 1 and 2 give an empty line at 2 and the last line at 3.
    const Case cases[] = {
        {"two short paragraphs", "ab\ncd", {{0, 2}, {3, 5}}},
        {"a trailing line feed leaves an empty last line", "ab\n", {{0, 2}, {3, 3}}},
        {"an empty text is one empty line", "", {{0, 0}}},
        {"an empty line between two", "a\n\nb", {{0, 1}, {2, 2}, {3, 4}}},
    };
    for (const auto& c : cases) {
        const PinCandidateLines lines = layout_candidate_lines(c.text, 1000);
        Lines got;
        for (const auto& line : lines.lines) got.emplace_back(line.start, line.end);
        EXPECT_EQ(got, c.want) << c.what;
        EXPECT_GT(lines.line_height, 0) << c.what;
    }
}

TEST(PinCandidateText, ACaretOnALineBreakBelongsToTheRememberedLineElseToTheLowerLine) {
    PinCandidateLines lines;
    lines.lines = {{0, 5}, {5, 10}, {10, 12}};
    lines.line_height = 16;
    // A copy of the layout, so a remembered line has to be recognised without being the same
    // object as lines.
    const auto shared = std::make_shared<const PinCandidateLines>(lines);
    struct Case {
        const char* what;
        std::size_t caret;
        std::optional<PinRememberedLine> remembered;
        std::size_t want;
    };
    const Case cases[] = {
        {"a break between two lines: the lower one", 5, std::nullopt, 1},
        {"the same break remembered on the upper line", 5, PinRememberedLine{shared, 0, 5}, 0},
        {"remembered for another caret: ignored", 5, PinRememberedLine{shared, 0, 4}, 1},
        {"remembered line that no longer holds the caret", 11, PinRememberedLine{shared, 0, 11}, 2},
        {"the text's end", 12, std::nullopt, 2},
        {"inside the first line", 3, std::nullopt, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(find_caret_line(lines, c.caret, c.remembered), c.want) << c.what;
}

}  // namespace
}  // namespace brivanta::pin_window
