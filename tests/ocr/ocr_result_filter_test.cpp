/*
 * Checks the rules by which auto_filter_ocr_lines marks recognised lines as isolated symbols or
 * key columns and leaves the others alone. The first tests pin the building blocks: glyph counts,
 * line rectangles, text advance, distances, text blocks and key labels. The later ones put a
 * symbol or a column of labels near a made-up body of text and compare the verdicts, which come
 * back in line order. Many cases sit just inside or just outside a limit, so changing a helper's
 * default geometry changes what those cases prove.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ocr/ocr_result_filter.hpp"

namespace brivanta::ocr {
namespace {

using V = AutoLineVerdict;
// Expected for body text and also for a candidate that fails one of the rules.
constexpr V kKept = V::NoVerdict;

// The box takes left, top, width and height, whereas the FilterRect values further down hold left,
// top, right and bottom. No quad is set here, so the geometry comes from the box alone.
OcrLine line_at(std::string text, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                std::uint32_t height) {
    OcrLine line;
    line.text = std::move(text);
    line.box = OcrBox{x, y, width, height};
    return line;
}

// The full text is joined from the lines because a result whose text and lines disagree gets
// NoVerdict for every line, and a test expecting a mark would then fail for an unrelated reason.
OcrResult result_of(std::vector<OcrLine> lines) {
    OcrResult result;
    result.lines = std::move(lines);
    result.text = join_line_texts(result.lines);
    return result;
}

// Three left-aligned body lines, 300 × 20 pixels, 10 apart, covering (100, 100)–(400, 180).
std::vector<OcrLine> paragraph() {
    return {line_at("Hello world text", 100, 100, 300, 20),
            line_at("Second body line", 100, 130, 300, 20),
            line_at("Third body lines", 100, 160, 300, 20)};
}

// A wide first line over two short ones, covering (100, 100)–(700, 180): the block's bounds reach
// far to the right of its short lines.
std::vector<OcrLine> ragged_paragraph() {
    return {line_at("This is a much longer first line", 100, 100, 600, 20),
            line_at("abcd efgh", 100, 130, 100, 20), line_at("ijkl mnop", 100, 160, 100, 20)};
}

// The body goes first, so with either three-line body the verdicts of the extra lines start at
// index 3, which several tests read directly. The body is passed as a function so that each call
// builds fresh lines.
std::vector<V> verdicts_with(std::vector<OcrLine> extra,
                             std::vector<OcrLine> (*body)() = paragraph) {
    auto lines = body();
    for (auto& line : extra)
        lines.push_back(std::move(line));
    return auto_filter_ocr_lines(result_of(std::move(lines)));
}

// Spaces are skipped and an emoji selector after a symbol adds nothing, so U+2699 with U+FE0F
// counts as one glyph. A fourth glyph, a leading selector or a letter in the text takes the count
// away altogether. U+2719 beside the accepted U+271A shows that the accepted set is not one
// unbroken range.
TEST(OcrResultFilter, SymbolGlyphCounts) {
    struct Case {
        const char* text;
        std::optional<std::size_t> glyphs;
    };
    const Case cases[] = {
        {"\u2713", 1},
        {"\u25A0 \u25A0", 2},
        {"\u253C\u253C\u253C", 3},
        {"\u25A0\u25A0\u25A0\u25A0", std::nullopt},
        {"\u2719", std::nullopt},
        {"\u271A", 1},
        {"\u2699\uFE0F", 1},
        {"\uFE0F\u2699", std::nullopt},
        {" \t ", std::nullopt},
        {"", std::nullopt},
        {"\u25CF a", std::nullopt},
        {"\u25CA", std::nullopt},
        {"\u259F\u2500", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Comparing whole optionals keeps "no count" apart from zero: blank text must give
        // nullopt, not 0.
        EXPECT_EQ(count_symbol_glyphs(c.text), c.glyphs);
    }
}

// Only the presence of a rectangle is checked, not its coordinates. A line loses its rectangle
// when it has no usable box, looks vertical, reads right to left, or carries a quad that is too
// steep or does not fit the box.
TEST(OcrResultFilter, LineRectangles) {
    const auto boxed = [](std::uint32_t x, std::uint32_t width, std::uint32_t height) {
        return line_at("x", x, 50, width, height);
    };
    // The box stays at (100, 50)–(300, 90) in each quad case, so the quad is the only thing that
    // can turn the line away.
    const auto with_quad = [&](OcrQuad quad) {
        OcrLine line = boxed(100, 200, 40);
        line.quad = quad;
        return line;
    };
    auto reversed = boxed(100, 200, 40);
    reversed.reversed = true;
    auto unboxed = boxed(100, 200, 40);
    unboxed.box.reset();
    struct Case {
        const char* name;
        OcrLine line;
        bool kept;
    };
    // For a quad the slope is read along its first edge: from (100, 58) to (300, 42) it rises 16
    // over a run of 200, exactly 0.08, while a rise of 20 gives 0.1. For the box limits,
    // 0xFFFFFFF0 + 32 no longer fits in 32 bits, but 0xFFFFFFFF itself is still allowed as a right
    // edge.
    const Case cases[] = {
        {"plain box", boxed(100, 200, 40), true},
        {"14 tall on 10 wide", boxed(100, 10, 14), true},
        {"15 tall on 10 wide reads as vertical", boxed(100, 10, 15), false},
        {"zero width", boxed(100, 0, 10), false},
        {"right edge past 32 bits", boxed(0xFFFFFFF0u, 32, 10), false},
        {"right edge at the 32-bit limit", boxed(0xFFFFFFFFu - 32, 32, 10), true},
        {"right to left", reversed, false},
        {"no box", unboxed, false},
        {"level quad", with_quad({{{100, 50}, {300, 50}, {300, 90}, {100, 90}}}), true},
        {"quad rising 0.08 of its run", with_quad({{{100, 58}, {300, 42}, {300, 82}, {100, 98}}}),
         true},
        {"quad rising more than 0.08", with_quad({{{100, 60}, {300, 40}, {300, 80}, {100, 100}}}),
         false},
        {"quad reading right to left", with_quad({{{300, 90}, {100, 90}, {100, 50}, {300, 50}}}),
         false},
        {"quad beside the box", with_quad({{{400, 50}, {600, 50}, {600, 90}, {400, 90}}}), false},
        {"degenerate quad", with_quad({{{100, 50}, {100, 50}, {300, 90}, {100, 90}}}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(line_filter_rect(c.line).has_value(), c.kept);
    }
}

// The advance is the width divided by the characters that are not spaces: "ab cd" over 100 pixels
// gives 100 / 4 = 25, the same as "abcd". Digits count in the divisor, so "12 abcd" gives 120 / 6
// = 20, yet digits alone give no metric, and neither do three letters.
TEST(OcrResultFilter, TextMetrics) {
    const FilterRect wide{0, 0, 200, 20};
    struct Case {
        std::string text;
        FilterRect rect;
        std::optional<double> advance;
    };
    // At a height of 20 the limits are 50 pixels of width and an advance from 3 to 30. Four
    // letters over 121 pixels give 30.25 and 41 letters over 120 give about 2.93, so both fall
    // just outside.
    const Case cases[] = {
        {"abcd", {0, 0, 100, 20}, 25},
        {"ab cd", {0, 0, 100, 20}, 25},
        {"abc", wide, std::nullopt},
        {"1234", wide, std::nullopt},
        {"12 abcd", {0, 0, 120, 20}, 20},
        {"\u4E2D\u6587\u8BC6\u522B", {0, 0, 80, 20}, 20},
        {"abcd", {0, 0, 49, 20}, std::nullopt},     // narrower than 2.5 heights
        {"abcdefgh", {0, 0, 240, 20}, 30},          // advance at 1.5 heights
        {"abcd", {0, 0, 121, 20}, std::nullopt},    // advance above 1.5 heights
        {std::string(40, 'a'), {0, 0, 120, 20}, 3}, // advance at 0.15 heights
        {std::string(41, 'a'), {0, 0, 120, 20}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto metric = line_text_metric(c.text, c.rect);
        // Must stop the test on a mismatch, since the block below dereferences the expected
        // advance whenever a metric exists.
        ASSERT_EQ(metric.has_value(), c.advance.has_value());
        if (metric) {
            EXPECT_DOUBLE_EQ(metric->advance, *c.advance);
        }
    }
}

TEST(OcrResultFilter, GapsNearnessAndTextBlocks) {
    // The first gap is 3 across and 4 down, so the straight-line distance is 5. Overlapping
    // rectangles and ones that share an edge both give 0.
    const FilterRect a{0, 0, 10, 10};
    EXPECT_DOUBLE_EQ(rect_gap_distance(a, {13, 14, 20, 20}), 5);
    EXPECT_DOUBLE_EQ(rect_gap_distance(a, {5, 5, 20, 20}), 0);
    EXPECT_DOUBLE_EQ(rect_gap_distance(a, {10, 0, 20, 10}), 0);

    struct NearCase {
        const char* name;
        FilterRect b;
        bool near;
    };
    // The length passed below is 10, which puts the limits at 25 in any direction, 60 along a row
    // and 40 along a column. The row and column cases are offset by 2, so a partial overlap on the
    // other axis is enough.
    const NearCase near_cases[] = {
        {"within 2.5 lengths anywhere", {22, 30, 30, 40}, true},  // gap hypot(12, 20) ≈ 23.3
        {"diagonal beyond 2.5 lengths", {26, 30, 30, 40}, false}, // ≈ 25.6
        {"same row within 6 lengths", {70, 2, 80, 12}, true},
        {"same row beyond 6 lengths", {71, 2, 80, 12}, false},
        {"same column within 4 lengths", {2, 50, 12, 60}, true},
        {"same column beyond 4 lengths", {2, 51, 12, 60}, false},
    };
    for (const auto& c : near_cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rects_are_near(a, c.b, 10), c.near);
    }

    // Height and advance are both 20 in the plain calls, so those cases cannot show which of the
    // two a limit is scaled by.
    const auto metric = [](double left, double top, double height) {
        return LineMetric{{left, top, left + 300, top + height}, 20};
    };
    // A block needs three lines that agree. A left edge 25 to the side still passes and 31 does
    // not. In the fourth call the last line starts 81 below the bottom of the second, just over
    // four heights.
    EXPECT_TRUE(is_text_block({metric(0, 0, 20), metric(0, 30, 20), metric(25, 60, 20)}));
    EXPECT_FALSE(is_text_block({metric(0, 0, 20), metric(0, 30, 20)}));
    EXPECT_FALSE(is_text_block({metric(0, 0, 20), metric(0, 30, 20), metric(31, 60, 20)}));
    EXPECT_FALSE(is_text_block({metric(0, 0, 20), metric(0, 30, 20), metric(0, 131, 20)}));
    // The third line is too tall to count as the same text, so only two lines pair up.
    EXPECT_FALSE(is_text_block({metric(0, 0, 20), metric(0, 30, 20), metric(0, 60, 28)}));
    EXPECT_FALSE(union_rect({}).has_value());
}

// Surrounding spaces and a trailing emoji selector are dropped before the single glyph is read.
// The height is fixed at 40, so the width sets the proportions: 60 is exactly 1.5 heights and
// passes, 61 does not.
TEST(OcrResultFilter, KeyItems) {
    const auto item_of = [](const char* text, std::uint32_t width, std::uint32_t height) {
        const OcrLine line = line_at(text, 10, 10, width, height);
        return key_glyph_item(0, line, {line_filter_rect(line)});
    };
    struct Case {
        const char* text;
        std::uint32_t width;
        std::optional<char32_t> glyph;
    };
    const Case cases[] = {
        {"Q", 40, U'Q'},         {" 7 ", 40, U'7'},        {"Q\uFE0F", 40, U'Q'},
        {"\u00D7", 40, U'×'},    {"\u221A", 40, U'√'},     {"\\", 40, U'\\'},
        {"\u25A0", 40, U'■'},    {"QQ", 40, std::nullopt}, {"\u00E9", 40, std::nullopt},
        {"*", 40, std::nullopt}, {" ", 40, std::nullopt},  {"Q", 29, U'Q'},
        {"Q", 60, U'Q'},         {"Q", 61, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto item = item_of(c.text, c.width, 40);
        ASSERT_EQ(item.has_value(), c.glyph.has_value());
        if (item) {
            EXPECT_EQ(item->glyph, *c.glyph);
        }
    }
}

// With the 20-pixel body ending at x = 400 and y = 180, each case breaks one rule at a time. At x
// = 500 the gap is 100, inside 6 × 20 = 120, so the mark stays; at 521 it is 121 and the mark is
// isolated. At 761 the gap is 361, past 18 × 20 = 360, and the text no longer serves as context.
TEST(OcrResultFilter, IsolatedSymbolLines) {
    struct Case {
        const char* name;
        OcrLine symbol;
        V verdict;
    };
    const Case cases[] = {
        {"check mark far to the right", line_at("\u2713", 600, 130, 12, 12), V::IsolatedSymbol},
        {"two squares", line_at("\u25A0 \u25A0", 600, 130, 30, 12), V::IsolatedSymbol},
        {"same row within 6 text heights", line_at("\u2713", 500, 130, 12, 12), kKept},
        {"same row just beyond 6 text heights", line_at("\u2713", 521, 130, 12, 12),
         V::IsolatedSymbol},
        {"taller than 0.65 text heights", line_at("\u2713", 600, 130, 12, 14), kKept},
        {"wider than 1.6 advances a glyph", line_at("\u25A0 \u25A0", 600, 130, 70, 12), kKept},
        {"beyond 18 text heights", line_at("\u2713", 761, 130, 12, 12), kKept},
        {"within 2.5 text heights of the block", line_at("\u2713", 100, 229, 12, 12), kKept},
        {"four glyphs", line_at("\u25A0\u25A0\u25A0\u25A0", 600, 130, 40, 12), kKept},
        {"not a symbol glyph", line_at("\u2719", 600, 130, 12, 12), kKept},
        {"starts with the emoji selector", line_at("\uFE0F\u2713", 600, 130, 12, 12), kKept},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto verdicts = verdicts_with({c.symbol});
        // The whole vector is compared, so a case also fails if the symbol changes the verdict of
        // a body line.
        EXPECT_EQ(verdicts, (std::vector<V>{kKept, kKept, kKept, c.verdict}));
        EXPECT_EQ(baseline_filter_ocr_lines(result_of([&] {
                      auto lines = paragraph();
                      lines.push_back(c.symbol);
                      return lines;
                  }())),
                  verdicts);
    }

    // Another small line beside the symbol keeps it, and two text lines are not enough context.
    EXPECT_EQ(verdicts_with({line_at("\u2713", 600, 130, 12, 12), line_at("ok", 620, 130, 20, 12)}),
              (std::vector<V>(5, kKept)));
    auto two = paragraph();
    // Dropping the third body line leaves fewer lines than a text block needs.
    two.pop_back();
    two.push_back(line_at("\u2713", 600, 130, 12, 12));
    EXPECT_EQ(auto_filter_ocr_lines(result_of(two)), (std::vector<V>(3, kKept)));

    // Below the ragged block: more than 4 heights from every line, so only the distance to the
    // block's bounds decides.
    EXPECT_EQ(verdicts_with({line_at("\u2713", 300, 229, 12, 12)}, ragged_paragraph)[3], kKept);
    // The bounds end at y = 180, so the gap is 51 here and 49 in the call above, either side of
    // 2.5 × 20 = 50.
    EXPECT_EQ(verdicts_with({line_at("\u2713", 300, 231, 12, 12)}, ragged_paragraph)[3],
              V::IsolatedSymbol);
}

// Square labels of `size` stacked `pitch` apart from y = `top` in the column at x.
std::vector<OcrLine> key_column(const std::vector<const char*>& glyphs, std::uint32_t x = 600,
                                std::uint32_t top = 100, std::uint32_t pitch = 50,
                                std::uint32_t size = 40) {
    // With the default pitch of 50 and size of 40, neighbouring labels are 10 pixels apart and
    // three of them start at y = 100, 150 and 200.
    std::vector<OcrLine> lines;
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        lines.push_back(
            line_at(glyphs[i], x, top + pitch * static_cast<std::uint32_t>(i), size, size));
    }
    return lines;
}

// Needs at least two lines, the second with a box. The column is taken by value, so the caller's
// lines stay as they were.
std::vector<OcrLine> shifted_middle(std::vector<OcrLine> column, std::uint32_t shift) {
    column[1].box->x += shift;
    return column;
}

// A column takes from 3 to 12 distinct labels, evenly enough placed and clear of other text. Runs
// in order, such as A B C, C B A or 1 2 3, are left alone. The body advance is 300 / 14, about
// 21.4, so labels must be about 38.6 wide: 40 passes and 38 does not.
TEST(OcrResultFilter, KeyColumns) {
    struct Case {
        const char* name;
        std::vector<OcrLine> column;
        V verdict;
    };
    const Case cases[] = {
        {"Q A Z", key_column({"Q", "A", "Z"}), V::KeyColumn},
        {"A + 1", key_column({"A", "+", "1"}), V::KeyColumn},
        {"a \u25A0 b", key_column({"a", "\u25A0", "b"}), V::KeyColumn},
        {"A B C", key_column({"A", "B", "C"}), kKept},
        {"C B A", key_column({"C", "B", "A"}), kKept},
        {"1 2 3", key_column({"1", "2", "3"}), kKept},
        {"a x k", key_column({"a", "x", "k"}), kKept},
        {"Q A Q", key_column({"Q", "A", "Q"}), kKept},
        {"two labels", key_column({"Q", "A"}), kKept},
        {"touching labels", key_column({"Q", "A", "Z"}, 600, 100, 40), kKept},
        {"labels at 2.8 heights", key_column({"Q", "A", "Z"}, 600, 100, 112), V::KeyColumn},
        {"labels beyond 2.8 heights", key_column({"Q", "A", "Z"}, 600, 100, 113), kKept},
        {"labels narrower than 1.8 text advances", key_column({"Q", "A", "Z"}, 600, 100, 50, 38),
         kKept},
        {"middle label 0.35 widths aside", shifted_middle(key_column({"Q", "A", "Z"}), 14),
         V::KeyColumn},
        {"middle label beyond 0.35 widths", shifted_middle(key_column({"Q", "A", "Z"}), 15), kKept},
        {"within 6 text heights of the body", key_column({"Q", "A", "Z"}, 519), kKept},
        {"beyond 28 text heights of the body", key_column({"Q", "A", "Z"}, 961), kKept},
        {"12 labels", key_column({"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "A", "S"}),
         V::KeyColumn},
        {"13 labels", key_column({"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "A", "S", "D"}),
         kKept},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<V> expected{kKept, kKept, kKept};
        // One verdict covers the whole column: 13 labels are all kept rather than the first 12
        // being marked.
        expected.resize(3 + c.column.size(), c.verdict);
        EXPECT_EQ(verdicts_with(c.column), expected);
        // The baseline filter has no key columns.
        EXPECT_EQ(baseline_filter_ocr_lines(result_of([&] {
                      auto lines = paragraph();
                      lines.insert(lines.end(), c.column.begin(), c.column.end());
                      return lines;
                  }())),
                  std::vector<V>(3 + c.column.size(), kKept));
    }

    // Labels too small against the text, a gap breaking the run, and a text line beside a label.
    auto small = key_column({"Q", "A", "Z"});
    // 23 is below 1.2 text heights, which is 24.
    for (auto& l : small)
        l.box = OcrBox{l.box->x, l.box->y, 23, 23};
    EXPECT_EQ(verdicts_with(small), std::vector<V>(6, kKept));
    auto gapped = key_column({"Q", "A", "Z"});
    // Moves the third label from y = 200 to 270, 120 below the second and past 2.8 × 40 = 112,
    // which leaves only a pair.
    gapped[2].box->y += 70;
    EXPECT_EQ(verdicts_with(gapped), std::vector<V>(6, kKept));
    auto crowded = key_column({"Q", "A", "Z"});
    // Starts 20 pixels to the right of the middle label and on its row.
    crowded.push_back(line_at("side", 660, 150, 40, 20));
    EXPECT_EQ(verdicts_with(crowded), std::vector<V>(7, kKept));

    // Below the ragged block, away from every line: the distance to the block's bounds decides.
    EXPECT_EQ(verdicts_with(key_column({"Q", "A", "Z"}, 600, 299), ragged_paragraph)[3], kKept);
    // The gap below the bounds is 121 here against 119 above, either side of 6 × 20 = 120.
    EXPECT_EQ(verdicts_with(key_column({"Q", "A", "Z"}, 600, 301), ragged_paragraph)[3],
              V::KeyColumn);
    // Against the ragged block's narrow advance only the label height decides: 1.2 text heights.
    EXPECT_EQ(verdicts_with(key_column({"Q", "A", "Z"}, 600, 301, 50, 24), ragged_paragraph)[3],
              V::KeyColumn);
    // The two short lines have an advance of 100 / 8 = 12.5, and 1.8 times that is 22.5, so a
    // width of 23 is enough and only the height of 23 against 24 fails.
    EXPECT_EQ(verdicts_with(key_column({"Q", "A", "Z"}, 600, 301, 50, 23), ragged_paragraph)[3],
              kKept);
}

// Every case carries a check mark at index 3 that would be marked in a consistent result, so a
// kept mark shows that the filter declined to decide.
TEST(OcrResultFilter, InconsistentOrOversizedResultsKeepEveryLine) {
    const auto marked = [] {
        auto lines = paragraph();
        lines.push_back(line_at("\u2713", 600, 130, 12, 12));
        return result_of(std::move(lines));
    };
    ASSERT_EQ(auto_filter_ocr_lines(marked())[3], V::IsolatedSymbol);

    const auto padded_to = [&](std::size_t text_bytes) {
        OcrResult result = marked();
        OcrLine filler;
        // Subtracts one more byte for the line feed that joins the filler to the text before it.
        // The filler has no box, so it cannot count as a neighbour of the check mark.
        filler.text.assign(text_bytes - result.text.size() - 1, 'x');
        result.lines.push_back(std::move(filler));
        result.text = join_line_texts(result.lines);
        return result;
    };
    const auto with_lines = [&](std::size_t count) {
        OcrResult result = marked();
        // Added lines are empty and have no box. The count must be at least 4, or the check mark
        // would be cut off.
        result.lines.resize(count);
        result.text = join_line_texts(result.lines);
        return result;
    };
    struct Case {
        const char* name;
        OcrResult result;
        bool decides;
    };
    std::vector<Case> cases;
    cases.push_back({"consistent", marked(), true});
    cases.push_back({"text of 1 MiB", padded_to(1'048'576), true});
    cases.push_back({"text of 1 MiB and one byte", padded_to(1'048'577), false});
    cases.push_back({"2048 lines", with_lines(2048), true});
    cases.push_back({"2049 lines", with_lines(2049), false});
    OcrResult trailing = marked();
    trailing.text += "\n";
    cases.push_back({"trailing line feed", std::move(trailing), false});
    OcrResult carriage = marked();
    carriage.lines[0].text += "\r";
    // Joining again keeps text and lines in agreement, so the carriage return itself is what rules
    // the result out.
    carriage.text = join_line_texts(carriage.lines);
    cases.push_back({"carriage return in a line", std::move(carriage), false});
    OcrResult other_text = marked();
    other_text.text[0] = 'h';
    cases.push_back({"full text differs", std::move(other_text), false});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ocr_lines_match_text(c.result), c.decides);
        const auto verdicts = auto_filter_ocr_lines(c.result);
        // Even a declined result gets one verdict per line; this also guards the index below.
        ASSERT_EQ(verdicts.size(), c.result.lines.size());
        EXPECT_EQ(verdicts[3], c.decides ? V::IsolatedSymbol : kKept);
        EXPECT_EQ(baseline_filter_ocr_lines(c.result), verdicts);
    }

    EXPECT_TRUE(ocr_lines_match_text(OcrResult{}));
    EXPECT_FALSE(ocr_lines_match_text(OcrResult{"x", {}, {}, {}}));
    EXPECT_TRUE(auto_filter_ocr_lines(OcrResult{}).empty());
}

// The three column labels count towards the limit: 125 more make 128 and the column is still
// found, 126 more make 129 and it is not.
TEST(OcrResultFilter, MoreThan128KeyItemsStopTheColumnPass) {
    auto lines = paragraph();
    const auto column = key_column({"Q", "A", "Z"});
    lines.insert(lines.end(), column.begin(), column.end());
    // Scattered single-letter labels far below, each alone in its own place.
    const auto add_labels = [&](std::size_t count) {
        auto more = lines;
        // Labels stand 100 apart in rows of 40, with rows 200 apart. That is more than 2.8 × 40 =
        // 112 downwards, so they cannot form a column themselves.
        for (std::size_t i = 0; i < count; ++i) {
            more.push_back(line_at("K", 2000 + 100 * static_cast<std::uint32_t>(i % 40),
                                   3000 + 200 * static_cast<std::uint32_t>(i / 40), 40, 40));
        }
        return auto_filter_ocr_lines(result_of(std::move(more)));
    };
    EXPECT_EQ(add_labels(125)[3], V::KeyColumn);
    EXPECT_EQ(add_labels(126)[3], kKept);
}

} // namespace
} // namespace brivanta::ocr
