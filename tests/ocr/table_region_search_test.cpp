/*
 * Checks how the table region is picked out of a page, using hand-made OCR lines with known
 * positions in place of an image. page_with_table surrounds the rows with a title, a subtitle and
 * a footer, and search turns the result into strict text pieces before it looks for a region, with
 * or without a ruled grid to try. The last two tests call the smaller geometric rules directly, on
 * pieces and edges small enough to work out by hand.
 */
#include <gtest/gtest.h>

#include "ocr/table/region_search.hpp"
#include "table_text_fixture.hpp"

namespace brivanta::ocr {
namespace {

using test_fixtures::Line;
using test_fixtures::one_word_lines;
using test_fixtures::recognition_of;

// A title and a subtitle, the given table rows below them at three columns, and a footer.
OcrResult page_with_table(const std::vector<std::vector<std::string>>& rows) {
    // Each word is its text, left, top and width. These two lines come first, so the table's lines
    // start at index 2, which the expected covered lines depend on.
    std::vector<Line> lines{{{"Quarterly", 10, 10, 90}, {"report", 105, 10, 60}},
                            {{"All", 10, 40, 30}, {"figures", 45, 40, 70}}};
    const auto table = one_word_lines(rows, {10, 200, 400}, 80);
    lines.insert(lines.end(), table.begin(), table.end());
    // The footer starts 20 pixels below the last row's 30 pixel slot: with four rows that is 80 +
    // 120 + 20 = 220.
    const auto footer_top = static_cast<std::uint32_t>(80 + 30 * rows.size() + 20);
    lines.push_back({{"Source:", 10, footer_top, 70}, {"internal", 85, footer_top, 80}});
    return recognition_of(lines);
}

// Pieces that cannot be built give the same empty result as a page without a table, so a refusal
// seen here does not tell which of the two happened.
std::optional<TableCandidate> search(const OcrResult& result,
                                     const RulingLineSet* lines = nullptr) {
    const auto pieces = build_text_pieces(result, PieceMode::Strict);
    if (!pieces) return std::nullopt;
    return search_table_regions(result, *pieces, lines);
}

TEST(TableRegionSearch, FindsTheTableBetweenTitleAndFooter) {
    const auto region = search(page_with_table({{"Item", "Count", "Price"},
                                                {"Apple", "12", "3.50"},
                                                {"Pear", "7", "2.25"},
                                                {"Plum", "30", "0.80"}}));
    ASSERT_TRUE(region);
    EXPECT_EQ(region->grid.row_edges.size(), 5u);
    EXPECT_EQ(region->grid.column_edges.size(), 4u);
    // Cells are listed row by row, so with three columns index 4 is row 1, column 1.
    EXPECT_EQ(region->grid.cells[4].text, "12");
    std::vector<std::uint64_t> table_lines;
    for (std::uint64_t line = 2; line < 14; ++line)
        table_lines.push_back(line);
    EXPECT_EQ(region->covered_lines, std::optional(table_lines));
}

TEST(TableRegionSearch, RefusesProseAndShortBlocks) {
    // Three rows line up in three columns, but two of those columns hold words of 15 letters.
    EXPECT_FALSE(search(page_with_table({{"Thisisalongword", "Anotherlongword", "x"},
                                         {"Thisisalongword", "Anotherlongword", "y"},
                                         {"Thisisalongword", "Anotherlongword", "z"}})));
    // These are short cells like those accepted in the test above, yet two rows of them are not
    // enough.
    EXPECT_FALSE(search(page_with_table({{"Apple", "12", "3.50"}, {"Pear", "7", "2.25"}})));
}

TEST(TableRegionSearch, RuledGridFirstUnlessALineCrossesIt) {
    const OcrResult result = page_with_table({{"Item", "Count", "Price"},
                                              {"Apple", "12", "3.50"},
                                              {"Pear", "7", "2.25"},
                                              {"Plum", "30", "0.80"}});
    // The edges run 5 pixels above the tops of the rows, which start at 80 and are 30 apart. The
    // column edges below likewise sit 5 pixels left of the words at 10, 200 and 400.
    const std::vector<std::uint32_t> rows{75, 105, 135, 165, 195};
    RulingLineSet ruled;
    ruled.grid = test_fixtures::single_slot_grid(rows, {5, 195, 395, 500});
    const auto inside = search(result, &ruled);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->grid.source, TableSource::Lines);
    EXPECT_EQ(inside->covered_lines->size(), 12u);

    // The first column's words straddle the grid's left edge.
    ruled.grid = test_fixtures::single_slot_grid(rows, {50, 195, 395, 500});
    // A ruled grid that does not fit is dropped and the search goes on by alignment, so the table
    // is still found.
    const auto crossed = search(result, &ruled);
    ASSERT_TRUE(crossed);
    EXPECT_EQ(crossed->grid.source, TableSource::Alignment);
}

TEST(TableRegionSearch, LinesSpreadOverCellsOfAnEdgeRow) {
    // Three rows of two columns; `line` places one piece of an OCR line in (row, column).
    const auto piece = [](std::uint64_t line, std::uint32_t row, std::uint32_t column) {
        // A piece is 10 wide and 20 high and lies well inside its slot: row 2, column 1 gives x =
        // 110 and y = 65, within 100 to 200 and 60 to 90.
        return TextPiece{0, 1, 10 + 100 * column, 5 + 30 * row, 10, 20, line, line};
    };
    auto grid = test_fixtures::single_slot_grid({0, 30, 60, 90}, {0, 100, 200});
    struct Case {
        const char* name;
        std::vector<TextPiece> pieces;
        bool spills;
    };
    const Case cases[] = {
        {"one line a cell",
         {piece(0, 0, 0), piece(1, 0, 1), piece(2, 2, 0), piece(3, 2, 1)},
         false},
        {"a title over the first row", {piece(0, 0, 0), piece(0, 0, 1), piece(1, 1, 0)}, true},
        {"a sentence under the last row", {piece(0, 1, 0), piece(1, 2, 0), piece(1, 2, 1)}, true},
        {"a line over a middle row", {piece(0, 0, 0), piece(1, 1, 0), piece(1, 1, 1)}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(spills_over_edge_rows(grid, c.pieces), c.spills);
    }
    // A header cell over both columns holds its line whole.
    grid.cells.erase(grid.cells.begin() + 1);
    // With slot (0, 1) erased, the first cell has to take over both columns, in span and in width.
    // The pieces at x = 10 and x = 110 then share one cell, and nothing spills.
    grid.cells[0].column_span = 2;
    grid.cells[0].width = 200;
    EXPECT_FALSE(spills_over_edge_rows(grid, {piece(0, 0, 0), piece(0, 0, 1)}));
}

TEST(TableRegionSearch, SmallRules) {
    const std::vector<TextPiece> pieces{{0, 1, 10, 20, 5, 10, 0, 0}, {1, 2, 30, 5, 10, 40, 0, 0}};
    // The first piece spans x 10 to 15 and y 20 to 30, the second x 30 to 40 and y 5 to 45.
    // Together they reach from (10, 5) to (40, 45), hence 30 by 40.
    const auto box = pieces_bounding_box(7, pieces);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->key, 7u);
    EXPECT_EQ(box->box, (OcrBox{10, 5, 30, 40}));
    EXPECT_FALSE(pieces_bounding_box(7, {}));

    const std::vector<std::uint32_t> edges{0, 20, 40};
    // The piece lies at y 20 to 30, which is row 1, so only the mark on row 1 matters.
    EXPECT_TRUE(piece_in_marked_row(pieces[0], edges, {0, 1}));
    EXPECT_FALSE(piece_in_marked_row(pieces[0], edges, {1, 0}));
    // A piece at y = 50 is below the last edge at 40 and belongs to no row, even with both rows
    // marked.
    EXPECT_FALSE(piece_in_marked_row({0, 1, 0, 50, 5, 10, 0, 0}, edges, {1, 1}));

    const VisualRow first{{0}, {{10, 50}, {100, 150}}, 0, 20};
    const VisualRow shifted{{1}, {{14, 50}, {100, 150}}, 30, 50};
    const VisualRow single{{2}, {{10, 150}}, 60, 80};
    // The first spans start at 10 and 14, and a difference equal to the tolerance still aligns: 4
    // passes, 3 does not. The row with a single span fails even at 10, though its outer ends agree
    // with the block's.
    EXPECT_TRUE(row_aligns_with_block(shifted, {first}, 4));
    EXPECT_FALSE(row_aligns_with_block(shifted, {first}, 3));
    EXPECT_FALSE(row_aligns_with_block(single, {first}, 10));
}

} // namespace
} // namespace brivanta::ocr
