/*
 * Checks how a table is read from recognised text alone, using made-up words, boxes and ruling
 * lines with exact pixel positions. The tests go from small to large: rules for a cell's text and
 * a line's geometry, collecting lines out of a recognition, then whole grids built from them. A
 * candidate comes out either as a text grid or, where that stricter reading does not fit, as an
 * alignment grid made from gaps between pieces of text. The last tests give the alignment builder
 * its pieces directly and move edges onto ruling lines. Each test builds its own input, so they
 * can run in any order.
 */
#include <gtest/gtest.h>

#include "ocr/table/alignment.hpp"
#include "ocr/table/candidates.hpp"
#include "ocr/table/snapping.hpp"
#include "ocr/table/text_lines.hpp"
#include "table_text_fixture.hpp"

namespace brivanta::ocr {
namespace {

using test_fixtures::Line;
using test_fixtures::one_word_lines;
using test_fixtures::quad_of;
using test_fixtures::recognition_of;

// Keeps the order of the grid's cells, so comparing the result also pins that cells run row by
// row, left to right.
std::vector<std::string> cell_texts(const TableGrid& grid) {
    std::vector<std::string> texts;
    for (const auto& cell : grid.cells)
        texts.push_back(cell.text);
    return texts;
}

// A number needs digits on both sides of its point, may carry a sign, a percent sign and outer
// spaces, and may not hold a thousands separator.
TEST(TableTextLines, CellTextTests) {
    struct Case {
        const char* text;
        bool numeric;
    };
    // Only the first entry names Case: that fixes the list's element type, which the bare braces
    // after it could not supply.
    for (const Case& c : {Case{"12", true},
                          {"-3.5", true},
                          {"+40%", true},
                          {" 7 ", true},
                          {"3.", false},
                          {".5", false},
                          {"1,000", false},
                          {"12a", false},
                          {"", false},
                          {"-", false}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(is_numeric_cell_text(c.text), c.numeric);
    }
    EXPECT_TRUE(is_clean_cell_text("价格 12"));
    // U+200F is the invisible right-to-left mark. One such character, or a control character such
    // as the tab below, spoils otherwise good text.
    EXPECT_FALSE(is_clean_cell_text("a\u200Fb"));
    EXPECT_FALSE(is_clean_cell_text("a\tb"));
    // U+3000 is the ideographic space, so this text is nothing but white space and counts as no
    // content.
    EXPECT_FALSE(is_clean_cell_text(" \u3000 "));
    EXPECT_TRUE(is_short_clean_cell_text(std::string(32, 'x')));
    EXPECT_FALSE(is_short_clean_cell_text(std::string(33, 'x')));
}

TEST(TableTextLines, UprightQuadsAndSpans) {
    // The quad covers x 10 to 110 and y 10 to 30; the fractions further down are measured against
    // this width of 100.
    const OcrQuad level = quad_of({10, 10, 100, 20});
    EXPECT_TRUE(upright_quad_homography(level, ReadingDirection::Ltr));
    EXPECT_FALSE(upright_quad_homography(level, ReadingDirection::Rtl));
    OcrQuad tilted = level;
    // The two shifts add up: the top right corner is first 0.005 pixels off level, which passes,
    // then 0.02, which does not. The tolerance lies between them, far below one pixel.
    tilted[1].y += 0.005f;
    EXPECT_TRUE(upright_quad_homography(tilted, ReadingDirection::Ltr));
    tilted[1].y += 0.015f;
    EXPECT_FALSE(upright_quad_homography(tilted, ReadingDirection::Ltr));

    const auto line = upright_quad_homography(level, ReadingDirection::Ltr);
    // Positions come out as fractions of the line: (35 - 10) / 100 = 0.25 and (85 - 10) / 100 =
    // 0.75.
    const auto span = quad_span_along_line(*line, quad_of({35, 10, 50, 20}));
    ASSERT_TRUE(span);
    EXPECT_NEAR(span->min, 0.25, 1e-6);
    EXPECT_NEAR(span->max, 0.75, 1e-6);
    // This box ends at x 115, past the line's end at 110. The span is refused, not cut back to 1.
    EXPECT_FALSE(quad_span_along_line(*line, quad_of({35, 10, 80, 20})));

    EXPECT_EQ(union_rect_within_limit({0, 0, 10, 10}, {20, 5, 10, 10}), (OcrBox{0, 0, 30, 15}));
    // The union would reach x 1,000,005. Beyond the limit the caller gets no box, not a clipped
    // one.
    EXPECT_FALSE(union_rect_within_limit({0, 0, 10, 10}, {999'995, 0, 10, 10}));
}

// Moves the left edge of the first line's second word, keeping its right edge.
void start_second_word_at(OcrResult& result, std::uint32_t x) {
    // Words are stored line by line, so index 1 is the first line's second word as long as that
    // line has at least two.
    OcrWord& word = result.words[1];
    // The width must change before x does, since it needs the old left edge: moving from 45 to 39
    // makes a width of 10 into 16, and the right edge stays at 55.
    word.box.width += word.box.x - x;
    word.box.x = x;
    // The box list and the quad repeat the word's box. If they were left behind, a case would be
    // refused for that mismatch and not for the overlap it is about.
    result.boxes[1] = word.box;
    word.quad = quad_of(word.box);
}

TEST(TableTextLines, CollectsLinesOnlyWhenEveryLineIsExact) {
    // Each line reads "row 7", with "row" over x 10 to 40 and "7" over 45 to 55, so the words
    // start out 5 pixels apart.
    const auto lines_of = [](std::size_t count) {
        std::vector<Line> lines;
        for (std::size_t i = 0; i < count; ++i)
            lines.push_back({{"row", 10, static_cast<std::uint32_t>(10 + 30 * i), 30},
                             {"7", 45, static_cast<std::uint32_t>(10 + 30 * i), 10}});
        return recognition_of(lines);
    };
    // Five lines are too few unless the flag is set, and six are enough without it. The flag does
    // not lift the upper limit: 257 lines are refused even with it.
    EXPECT_FALSE(collect_table_text_lines(lines_of(5), false));
    const auto relaxed = collect_table_text_lines(lines_of(5), true);
    ASSERT_TRUE(relaxed);
    ASSERT_EQ(relaxed->size(), 5u);
    // Offsets count through the whole joined text: "row 7" and its line break take 6, and "7"
    // stands 4 further on, at 10. The word index also runs on across lines, so the second line
    // holds words 2 and 3.
    EXPECT_EQ((*relaxed)[1].text_start, 6u);
    EXPECT_EQ((*relaxed)[1].words[1].text_start, 10u);
    EXPECT_EQ((*relaxed)[1].words[1].word_index, 3u);
    EXPECT_TRUE(collect_table_text_lines(lines_of(6), false));
    EXPECT_FALSE(collect_table_text_lines(lines_of(257), true));

    struct Case {
        const char* name;
        void (*change)(OcrResult&);
        bool accepted;
    };
    // Each change is meant to break one rule alone. In the overlap cases "row" ends at x 40, so a
    // second word starting at 39 overlaps it by one pixel and one starting at 38 by two.
    const Case cases[] = {
        {"unchanged", [](OcrResult&) {}, true},
        {"right-to-left mark",
         [](OcrResult& r) {
             // The mark goes into the line, its first word (index 4 at two words a line) and the
             // joined text alike, so that the copies still agree and only the mark can cause the
             // refusal.
             r.lines[2].text = "row\u200F 7";
             r.words[4].text = "row\u200F";
             r.text = join_line_texts(r.lines);
         },
         false},
        {"word box differs from the box list", [](OcrResult& r) { r.boxes[0].width = 29; }, false},
        {"text out of step with the lines", [](OcrResult& r) { r.text += " "; }, false},
        {"words overlap by one pixel", [](OcrResult& r) { start_second_word_at(r, 39); }, true},
        {"words overlap by two pixels", [](OcrResult& r) { start_second_word_at(r, 38); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh recognition for each case, because the change edits it in place.
        OcrResult result = lines_of(6);
        c.change(result);
        EXPECT_EQ(collect_table_text_lines(result, true).has_value(), c.accepted);
    }
}

TEST(TableTextLines, RegularLayoutTest) {
    // Two columns of 10-pixel-high lines; rows at the given tops, the second column at `second_x`.
    const auto rows_at = [](std::vector<std::uint32_t> tops, std::uint32_t second_x) {
        // Only the boxes are filled in, so the verdicts below rest on positions and sizes alone.
        TableTextRows rows;
        for (const auto top : tops) {
            TableTextLine left, right;
            left.box = {0, top, 30, 10};
            right.box = {second_x, top, 20, 10};
            rows.push_back({left, right});
        }
        return rows;
    };
    EXPECT_TRUE(is_regular_text_table(rows_at({0, 20, 40}, 50)));
    EXPECT_FALSE(is_regular_text_table(rows_at({0, 20, 60}, 50)));
    EXPECT_FALSE(is_regular_text_table(rows_at({0, 41, 82}, 50)));
    EXPECT_TRUE(is_regular_text_table(rows_at({0, 40, 80}, 50)));
    // The left column ends at x 30. A gap of 20 pixels to the second column passes above; this one
    // of 15 does not.
    EXPECT_FALSE(is_regular_text_table(rows_at({0, 20, 40}, 45)));
}

// The two tables share one layout and differ in their second column. Numbers there give a text
// grid with its fixed score; plain words leave the table to the alignment grid.
TEST(TableCandidates, RowsOfLinesWithANumericColumnBecomeATextGrid) {
    const std::vector<std::uint32_t> columns{10, 200};
    const auto table = build_text_table_candidate(
        recognition_of(one_word_lines({{"Apple", "12"}, {"Pear", "7"}, {"Plum", "30"}}, columns)),
        nullptr);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->source, TableSource::TextGrid);
    EXPECT_FLOAT_EQ(table->score, 0.8f);
    EXPECT_EQ(table->row_edges.size(), 4u);
    EXPECT_EQ(cell_texts(*table),
              (std::vector<std::string>{"Apple", "12", "Pear", "7", "Plum", "30"}));

    const auto words = build_text_table_candidate(
        recognition_of(
            one_word_lines({{"Apple", "Red"}, {"Pear", "Green"}, {"Plum", "Blue"}}, columns)),
        nullptr);
    ASSERT_TRUE(words);
    EXPECT_EQ(words->source, TableSource::Alignment);
}

TEST(TableCandidates, LinesSplitAtWideWordGaps) {
    // Four lines of a word and a number; `gap` is the distance between them in word heights
    // (tenths), one line's gap may differ.
    const auto list = [](std::uint32_t tenths, std::uint32_t odd_tenths) {
        std::vector<Line> lines;
        const std::vector<std::string> names{"Apple", "Pear", "Plum", "Fig"};
        for (std::uint32_t i = 0; i < 4; ++i) {
            // Multiplying before dividing keeps the tenths in whole numbers: 25 gives 20 * 25 / 10
            // = 50 pixels, and 15 gives 30.
            const std::uint32_t gap = 20 * (i == 2 ? odd_tenths : tenths) / 10;
            lines.push_back({{names[i], 10, 10 + 30 * i, 60},
                             {"4" + std::to_string(i), 70 + gap, 10 + 30 * i, 20}});
        }
        return recognition_of(lines);
    };
    const auto split = build_text_table_candidate(list(25, 25), nullptr);
    ASSERT_TRUE(split);
    EXPECT_EQ(split->source, TableSource::TextGrid);
    EXPECT_EQ(split->row_edges.size(), 5u);
    EXPECT_EQ(split->column_edges.size(), 3u);
    // With two columns, cell 3 is the second row's number, so each line was split into its own two
    // cells.
    EXPECT_EQ(split->cells[3].text, "41");

    // The third line's gap is only 1.5 word heights. That one line is enough to lose the text grid
    // for the whole list, though the alignment grid still finds a table.
    const auto ambiguous = build_text_table_candidate(list(25, 15), nullptr);
    ASSERT_TRUE(ambiguous);
    EXPECT_EQ(ambiguous->source, TableSource::Alignment);
}

TEST(TableCandidates, LabelValueFormKeepsWrappedValuesInTheirCell) {
    // A form of labels and values; the third value wraps onto a line `wrap_gap` pixels below.
    const auto form = [](std::uint32_t wrap_gap) {
        // The third value ends at y 90, so `wrap_gap` is the clear space under it. The other rows
        // are 10 pixels apart, which puts the tested 8 below and 14 above the usual row gap.
        const std::uint32_t wrap_top = 90 + wrap_gap, last_top = wrap_top + 40;
        return recognition_of(
            {{{"Name", 10, 10, 40}},
             {{"Alice", 150, 10, 50}},
             {{"Email", 10, 40, 50}},
             {{"a@b.c", 150, 40, 50}},
             {{"Address", 10, 70, 70}},
             {{"12", 150, 70, 20}, {"High", 175, 70, 40}, {"Street", 220, 70, 60}},
             {{"Springfield", 150, wrap_top, 110}},
             {{"Phone", 10, last_top, 50}},
             {{"555", 150, last_top, 30}}});
    };
    const auto joined = build_text_table_candidate(form(8), nullptr);
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->source, TableSource::Alignment);
    // The wrapped line joins the cell above after a line break, while words within one line are
    // joined by spaces.
    EXPECT_EQ(cell_texts(*joined),
              (std::vector<std::string>{"Name", "Alice", "Email", "a@b.c", "Address",
                                        "12 High Street\nSpringfield", "Phone", "555"}));

    const auto apart = build_text_table_candidate(form(14), nullptr);
    ASSERT_TRUE(apart);
    // Six edges make five rows: at 14 pixels the wrapped line is a row of its own.
    EXPECT_EQ(apart->row_edges.size(), 6u);

    RulingLineSet ruled;
    // The rule at y 94 runs between the value's end at 90 and the wrapped line's start at 98. It
    // keeps them apart at a gap that is otherwise joined.
    ruled.horizontal = {{94, 0, 400}};
    const auto kept_apart = build_text_table_candidate(form(8), &ruled);
    ASSERT_TRUE(kept_apart);
    EXPECT_EQ(kept_apart->row_edges.size(), 6u);
    EXPECT_EQ(kept_apart->row_edges[3], 94u);
}

TEST(TableCandidates, LenientFallbackUsesTheAlignmentGridWhenTheRuledGridHoldsNoText) {
    const auto result =
        recognition_of(one_word_lines({{"Apple", "Red"}, {"Pear", "Green"}}, {10, 200}));
    RulingLineSet ruled;
    // One cell over 500 to 600 both ways, while the text ends at x 250 and y 60, so no word can
    // fall into it.
    ruled.grid = test_fixtures::single_slot_grid({500, 600}, {500, 600});
    const auto table = lenient_table_fallback(result, &ruled);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->source, TableSource::Alignment);
    EXPECT_EQ(cell_texts(*table), (std::vector<std::string>{"Apple", "Red", "Pear", "Green"}));
}

// One piece per block of text, each block its own OCR line, 20 pixels high.
struct Block {
    // The width comes before the top here, whereas the piece built below takes its top before its
    // width. All are plain integers, so a swap would compile unnoticed.
    std::uint32_t x, width, top;
};
std::vector<TextPiece> pieces_of(const std::vector<Block>& blocks) {
    std::vector<TextPiece> pieces;
    for (std::size_t i = 0; i < blocks.size(); ++i)
        pieces.push_back({0, 1, blocks[i].x, blocks[i].top, blocks[i].width, 20, i, i});
    return pieces;
}

// Rows `pitch` pixels apart: each row's blocks given as (x, width).
std::vector<TextPiece>
rows_of(const std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>>& rows,
        std::uint32_t pitch = 40) {
    // Blocks are added row by row, so with two blocks a row, piece 3 is the second block of the
    // second row.
    std::vector<Block> blocks;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (const auto& [x, width] : rows[r])
            blocks.push_back({x, width, static_cast<std::uint32_t>(pitch * r)});
    }
    return pieces_of(blocks);
}

TEST(AlignmentGrid, RowsColumnsAndMergedCells) {
    using Row = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    // The gap in `two` is 50 pixels and the one in `narrow_gap` 15, less than the text height of
    // 20. `wide` covers both columns and the gap between them.
    const Row two{{0, 50}, {100, 50}}, one{{0, 50}}, wide{{0, 150}}, narrow_gap{{0, 50}, {65, 50}};
    struct Case {
        const char* name;
        std::vector<Row> rows;
        // An empty value means that no grid at all is expected in that mode.
        std::optional<std::size_t> strict_columns, lenient_columns;
    };
    // Strict mode wants more than two rows and the gap in enough of them: three of five will do,
    // two of five will not. Text across both columns is accepted as the first row but not further
    // down, even with three of four rows showing the gap.
    const Case cases[] = {
        {"two rows", {two, two}, std::nullopt, 2},
        {"one row", {two}, std::nullopt, 2},
        {"gap in three of five rows", {two, two, two, one, one}, 2, 2},
        {"gap in two of five rows", {two, two, one, one, one}, std::nullopt, 2},
        {"gap narrower than the join gap", {narrow_gap, narrow_gap, narrow_gap}, std::nullopt, 1},
        {"header over both columns", {wide, two, two, two}, 2, 2},
        {"text over both columns below the header", {two, two, wide, two}, std::nullopt, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto pieces = rows_of(c.rows);
        for (const auto mode : {PieceMode::Strict, PieceMode::Lenient}) {
            const auto grid = build_alignment_grid(pieces, nullptr, mode);
            const auto& expected = mode == PieceMode::Strict ? c.strict_columns : c.lenient_columns;
            ASSERT_EQ(grid.has_value(), expected.has_value());
            if (!grid) continue;
            EXPECT_EQ(grid->column_edges.size() - 1, *expected);
            EXPECT_EQ(grid->source, TableSource::Alignment);
            for (const auto& cell : grid->cells) {
                // A row with one block is not always a merged one: `one` is 50 wide and stays in
                // its column, and only the 150 wide block must span two. Looking up the row this
                // way relies on each given row becoming one grid row.
                const bool spans =
                    c.rows[cell.row].size() == 1 && c.rows[cell.row][0].second == 150;
                EXPECT_EQ(cell.column_span, spans ? 2u : 1u);
            }
        }
    }
}

TEST(AlignmentGrid, RowsWhoseTextBoxesOverlapMeetInTheOverlap) {
    // Boxes 20 pixels high, rows 15 apart: the detector's boxes of a dense table overlap.
    const auto pieces =
        rows_of({{{0, 50}, {100, 50}}, {{0, 50}, {100, 50}}, {{0, 50}, {100, 50}}}, 15);
    const auto grid = build_alignment_grid(pieces, nullptr, PieceMode::Strict);
    ASSERT_TRUE(grid);
    // The boxes cover 0 to 20, 15 to 35 and 30 to 50. Each inner edge is the middle of an overlap,
    // rounded down: 17.5 gives 17 and 32.5 gives 32.
    EXPECT_EQ(grid->row_edges, (std::vector<std::uint32_t>{0, 17, 32, 50}));
    EXPECT_EQ(grid->column_edges.size(), 3u);
}

TEST(AlignmentGrid, ColumnSeparatorsGoWhereNoTextCrosses) {
    using Row = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    const Row body{{0, 50}, {100, 50}};
    struct Case {
        const char* name;
        Row header;
        std::vector<std::uint32_t> column_edges;
        std::uint64_t header_span;
    };
    const Case cases[] = {
        {"body rows alone", body, {0, 75, 150}, 1},
        // The header reaches 30 pixels into the gap the body rows leave: the separator moves
        // to the middle of what is left free.
        {"header wider than its column", {{0, 80}, {100, 50}}, {0, 90, 150}, 1},
        {"header over both columns", {{0, 150}}, {0, 75, 150}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto grid =
            build_alignment_grid(rows_of({c.header, body, body, body}), nullptr, PieceMode::Strict);
        ASSERT_TRUE(grid);
        // The body leaves x 50 to 100 free, hence 75. A header across both columns does not move
        // that separator; it becomes a merged cell instead.
        EXPECT_EQ(grid->column_edges, c.column_edges);
        EXPECT_EQ(grid->cells[0].column_span, c.header_span);
    }
}

TEST(AlignmentGrid, RowsEndingEarlyLeaveTheirLastColumnsEmpty) {
    // Debit and credit columns filled in turn: only the header and the two credit rows show a
    // gap between them, which alone is too few of six rows.
    using Row = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
    const Row header{{0, 40}, {100, 40}, {200, 40}}, debit{{0, 40}, {100, 40}},
        credit{{0, 40}, {200, 40}};
    const auto grid = build_alignment_grid(rows_of({header, debit, credit, debit, credit, debit}),
                                           nullptr, PieceMode::Strict);
    ASSERT_TRUE(grid);
    // The edges are the middles of 40 to 100 and of 140 to 200. Debit rows end at 140, so they do
    // not speak against the separator at 170, and credit rows leave both separators free.
    EXPECT_EQ(grid->column_edges, (std::vector<std::uint32_t>{0, 70, 170, 240}));
}

TEST(AlignmentGrid, SnapsEdgesToRules) {
    const auto pieces = rows_of({{{0, 50}, {100, 50}}, {{0, 50}, {100, 50}}, {{0, 50}, {100, 50}}});
    RulingLineSet lines;
    // The text alone would put the separator at 75, and the rule draws it to 80. The horizontal
    // rules lie exactly on the middles of the row gaps, 30 and 70, so the row edges stay there.
    lines.vertical = {{80, 0, 100}};
    lines.horizontal = {{30, 0, 150}, {70, 0, 150}};
    const auto grid = build_alignment_grid(pieces, &lines, PieceMode::Strict);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->column_edges, (std::vector<std::uint32_t>{0, 80, 150}));
    EXPECT_EQ(grid->row_edges, (std::vector<std::uint32_t>{0, 30, 70, 100}));

    lines.status = RuleStatus::HorizontalRules;
    // With this status the outer rules count too: the table ends at the rule at 105, not at the
    // text's end at 100.
    lines.horizontal = {{0, 0, 150}, {35, 0, 150}, {75, 0, 150}, {105, 0, 150}};
    lines.vertical.clear();
    const auto ruled = build_alignment_grid(pieces, &lines, PieceMode::Strict);
    ASSERT_TRUE(ruled);
    EXPECT_EQ(ruled->row_edges, (std::vector<std::uint32_t>{0, 35, 75, 105}));

    // Rules only above and below the header and under the table keep the body rows apart.
    const auto five_rows = rows_of({{{0, 50}, {100, 50}},
                                    {{0, 50}, {100, 50}},
                                    {{0, 50}, {100, 50}},
                                    {{0, 50}, {100, 50}},
                                    {{0, 50}, {100, 50}}});
    // The status set above still holds. The rules supply 0, 30 and 185, and the body rows between
    // them are parted at the middles of their gaps: 70, 110 and 150.
    lines.horizontal = {{0, 0, 150}, {30, 0, 150}, {185, 0, 150}};
    const auto booktabs = build_alignment_grid(five_rows, &lines, PieceMode::Strict);
    ASSERT_TRUE(booktabs);
    EXPECT_EQ(booktabs->row_edges, (std::vector<std::uint32_t>{0, 30, 70, 110, 150, 185}));

    const auto slot = slot_of_piece(pieces[3], ruled->row_edges, ruled->column_edges);
    EXPECT_EQ(slot, (std::pair<std::size_t, std::size_t>{1, 1}));
    // This piece starts at y 200, below the last row edge at 105, so it has no slot.
    EXPECT_FALSE(
        slot_of_piece({0, 1, 0, 200, 10, 10, 0, 0}, ruled->row_edges, ruled->column_edges));
}

TEST(EdgeSnapping, NearestLineInsideTheWindow) {
    // A rule is its position followed by where it starts and ends. The one at 201 covers only 40
    // of the 100 pixels asked for, so the edge at 200 stays although the rule is in its window.
    const std::vector<RulingLine> lines{{98, 0, 100}, {103, 0, 100}, {201, 0, 40}, {300, 0, 100}};
    struct Case {
        const char* name;
        std::vector<std::uint32_t> edges;
        std::vector<SnapWindow> windows;
        std::vector<std::uint32_t> expected;
    };
    // When edges would meet, both at 103, or cross, at 300 and 98, they all keep their places. A
    // window list of another length also changes nothing.
    const Case cases[] = {
        {"nearest line, short line ignored", {100, 200}, {{95, 105}, {195, 205}}, {98, 200}},
        {"edges that would meet stay", {100, 104}, {{102, 104}, {102, 104}}, {100, 104}},
        {"edges that would cross stay", {100, 290}, {{290, 310}, {95, 100}}, {100, 290}},
        {"window count differs", {100, 200}, {{95, 105}}, {100, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, because snapping rewrites the edges in place.
        auto edges = c.edges;
        snap_edges_to_lines(edges, c.windows, lines, 0, 100);
        EXPECT_EQ(edges, c.expected);
    }

    // The edges at 100 and 130 may move 3 pixels, a tenth of the 30 between them. The first window
    // would start below 0 and is cut there. The lone edge below has no neighbour to measure by, so
    // its reach of 2 depends on the second argument.
    EXPECT_EQ(edge_snap_windows({0, 100, 130}, 50),
              (std::vector<SnapWindow>{{0, 10}, {97, 103}, {127, 133}}));
    EXPECT_EQ(edge_snap_windows({500}, 10), (std::vector<SnapWindow>{{498, 502}}));
}

} // namespace
} // namespace brivanta::ocr
