/*
 * Checks how a table is found, filled and written out, stage by stage, on small synthetic input.
 * Dark runs in an image become ruling lines, bands become edges, and edges bound the slots of a
 * grid. Recognised words are cut into pieces, which then fill the cells. validate_table_grid
 * decides whether a grid is whole, and the TSV and HTML exports return nothing for one that is
 * not. Runs, boxes and cells are half-open pixel ranges, so neighbouring cells share an edge
 * value.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ocr/table/export.hpp"
#include "ocr/table/grid.hpp"
#include "ocr/table/layout.hpp"
#include "ocr/table/lines.hpp"
#include "table_text_fixture.hpp"

namespace brivanta::ocr {
namespace {

// A grid with single-slot cells over the given edges.
TableGrid simple_grid(std::vector<std::uint32_t> rows, std::vector<std::uint32_t> columns) {
    return test_fixtures::single_slot_grid(rows, columns, 0.5f, TableSource::Alignment);
}

// Two rows, two columns; the first row one cell spanning both columns.
TableGrid header_grid() {
    // Cell fields run text, row, column, row span, column span, x, y, width, height, score. The
    // rectangle has to agree with the edges: the header spans columns 0 to 20, so its width is 20.
    TableGrid grid{{0, 10, 20}, {0, 10, 20}, {}, 1.0f, TableSource::Lines};
    grid.cells = {{"h", 0, 0, 1, 2, 0, 0, 20, 10, 1.0f},
                  {"1", 1, 0, 1, 1, 0, 10, 10, 10, 1.0f},
                  {"2", 1, 1, 1, 1, 10, 10, 10, 10, 1.0f}};
    return grid;
}

TEST(TableGrid, ValidationRules) {
    // N edges bound N - 1 rows. Dropping the last of the 258 leaves 257 edges and 256 rows, which
    // is accepted; all 258 make 257 rows, which is refused. Doubling the index keeps the edges
    // strictly increasing.
    std::vector<std::uint32_t> many(258);
    for (std::uint32_t i = 0; i < many.size(); ++i)
        many[i] = i * 2;
    EXPECT_TRUE(
        validate_table_grid(simple_grid(std::vector(many.begin(), many.end() - 1), {0, 5})));
    EXPECT_FALSE(validate_table_grid(simple_grid(many, {0, 5})));
    // A single edge bounds no row, so at least two are needed.
    EXPECT_FALSE(validate_table_grid(simple_grid({0}, {0, 5})));
    EXPECT_TRUE(validate_table_grid(simple_grid({0, 1'000'000}, {0, 5})));
    EXPECT_FALSE(validate_table_grid(simple_grid({0, 1'000'001}, {0, 5})));

    struct Case {
        const char* name;
        void (*change)(TableGrid&);
        bool valid;
    };
    // Each change breaks or probes one rule on a fresh header_grid. Every slot must be covered
    // exactly once, so both a missing and a doubled cell fail. Width 11 would end cell 2 at 21
    // instead of the edge at 20. The string with a nul needs its explicit length, or it would stop
    // after "a".
    const Case cases[] = {
        {"unchanged", [](TableGrid&) {}, true},
        {"negative zero score", [](TableGrid& g) { g.score = -0.0f; }, true},
        {"score one", [](TableGrid& g) { g.score = 1.0f; }, true},
        {"NaN score", [](TableGrid& g) { g.score = NAN; }, false},
        {"score above one", [](TableGrid& g) { g.score = 1.0000001f; }, false},
        {"negative cell score", [](TableGrid& g) { g.cells[1].score = -0.5f; }, false},
        {"hole", [](TableGrid& g) { g.cells.pop_back(); }, false},
        {"overlap", [](TableGrid& g) { g.cells.push_back(g.cells[1]); }, false},
        {"zero span", [](TableGrid& g) { g.cells[1].row_span = 0; }, false},
        {"width off by one", [](TableGrid& g) { g.cells[2].width = 11; }, false},
        {"nul in text", [](TableGrid& g) { g.cells[0].text = std::string("a\0b", 3); }, false},
        {"longest text", [](TableGrid& g) { g.cells[0].text = std::string(65'536, 'a'); }, true},
        {"text too long", [](TableGrid& g) { g.cells[0].text = std::string(65'537, 'a'); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TableGrid grid = header_grid();
        c.change(grid);
        EXPECT_EQ(validate_table_grid(grid), c.valid);
    }
}

TEST(TableGrid, AnchorsAndEdgesFromBands) {
    const auto anchors = table_slot_anchors(header_grid());
    ASSERT_TRUE(anchors);
    // Slots run row by row and hold the index of the cell that starts there. Slot 1 lies under the
    // header's second column, so it has no anchor, and slots 2 and 3 belong to cells 1 and 2.
    EXPECT_EQ(*anchors, (std::vector<std::optional<std::size_t>>{0, std::nullopt, 1, 2}));
    // Neighbouring bands meet in the middle of their gap, rounded down: 20 and 30 give 25, 20 and
    // 21 give 20. The outer edges are kept as they are. Overlapping or empty bands give no edges.
    EXPECT_EQ(edges_from_bands({{10, 20}, {30, 40}}), (std::vector<std::uint32_t>{10, 25, 40}));
    EXPECT_EQ(edges_from_bands({{10, 20}, {21, 40}}), (std::vector<std::uint32_t>{10, 20, 40}));
    EXPECT_FALSE(edges_from_bands({{10, 20}, {15, 40}}));
    EXPECT_FALSE(edges_from_bands({{10, 10}}));
    const TableGrid grid = header_grid();
    EXPECT_TRUE(cell_rect_from_edges(grid, 0, 0, 2, 2));
    // A span of three runs past a grid that has two rows and two columns, so there is no rectangle
    // to return.
    EXPECT_FALSE(cell_rect_from_edges(grid, 0, 0, 3, 1));
}

TEST(TableExport, TextAndHtmlForms) {
    const TableGrid grid = header_grid();
    // The slot covered by the header stays an empty field, so both rows have the same number of
    // tabs.
    EXPECT_EQ(*table_to_tsv(grid), "h\t\r\n1\t2");
    EXPECT_EQ(*table_to_html_fragment(grid),
              "<table><tbody><tr><td colspan=\"2\" style=\"mso-number-format:'\\@'\">h</td></tr>"
              "<tr><td style=\"mso-number-format:'\\@'\">1</td><td "
              "style=\"mso-number-format:'\\@'\">2</td></tr>"
              "</tbody></table>");
    TableGrid one = simple_grid({0, 10}, {0, 10});
    // One text holds all three kinds of line break and the characters HTML must escape. TSV quotes
    // the field, doubles the inner quote and keeps the breaks unchanged; HTML turns each break
    // into one <br>, with "\r\n" counting as a single break.
    one.cells[0].text = "x\r\ny\rz\n<&'\">";
    EXPECT_EQ(*table_to_tsv(one), "\"x\r\ny\rz\n<&'\"\">\"");
    EXPECT_NE(table_to_html_fragment(one)->find(">x<br>y<br>z<br>&lt;&amp;&#39;&quot;&gt;</td>"),
              std::string::npos);
    // The separator is a tab, so a comma needs no quotes.
    one.cells[0].text = "a, b";
    EXPECT_EQ(*table_to_tsv(one), "a, b");

    const auto fragment = *table_to_html_fragment(grid);
    const auto document = table_to_clipboard_html(grid);
    ASSERT_TRUE(document);
    // The clipboard document is a header of 105 bytes, 67 bytes of opening HTML, the fragment, and
    // 32 bytes of closing text. The offsets in the header count bytes from the start, so the
    // fragment begins at 105 + 67 = 172. Any change to the wrapper text has to move these numbers
    // with it.
    EXPECT_EQ(document->size(), 105 + 67 + fragment.size() + 32);
    EXPECT_NE(document->find("StartHTML:0000000105\r\n"), std::string::npos);
    EXPECT_NE(document->find("StartFragment:0000000172\r\n"), std::string::npos);
    EXPECT_EQ(document->substr(172, fragment.size()), fragment);

    TableGrid broken = grid;
    broken.cells.pop_back();
    EXPECT_FALSE(table_to_tsv(broken));
    EXPECT_FALSE(table_to_html_fragment(broken));
    EXPECT_FALSE(table_to_clipboard_html(broken));
}

TEST(TableExport, CellObjects) {
    TableGrid grid{{0, 10, 20, 30, 40}, {0, 5, 10, 15}, {}, 1.0f, TableSource::Lines};
    // The single cell leaves most slots empty, so this grid would not pass validation;
    // write_table_cells writes the cells it is given all the same. The cell's score does not
    // appear in the output.
    grid.cells.push_back({"m", 2, 0, 2, 3, 0, 20, 15, 20, 1.0f});
    core::json::Writer out;
    write_table_cells(out, grid);
    EXPECT_EQ(out.text(), "[{\"row\":2,\"column\":0,\"rowspan\":2,\"colspan\":3,\"text\":\"m\","
                          "\"rect\":{\"x\":0,\"y\":20,\"width\":15,\"height\":20}}]");
}

std::vector<std::uint8_t> white(std::uint32_t width, std::uint32_t height) {
    return std::vector<std::uint8_t>(std::size_t{width} * height, 255);
}

TEST(RulingLines, DetectsRulesAndTheirThickness) {
    auto luma = white(400, 60);
    // Two rows give an empty list, not a missing one: finding no line is a valid outcome, distinct
    // from failure.
    EXPECT_TRUE(detect_table_lines(luma, 400, 2, 12)->empty());
    for (std::uint32_t x = 0; x < 400; ++x)
        luma[30 * 400 + x] = 0;
    auto lines = detect_table_lines(luma, 400, 60, 12);
    ASSERT_TRUE(lines);
    // A line is its position across and the half-open range along it, here columns 0 to 400 on row
    // 30.
    EXPECT_EQ(*lines, (std::vector<RulingLine>{{30, 0, 400}}));
    auto thick = white(400, 60);
    // A rule two pixels thick must come back as one line, not one for each row, and its position
    // is the upper row.
    for (std::uint32_t x = 0; x < 400; ++x)
        thick[40 * 400 + x] = thick[41 * 400 + x] = 0;
    lines = detect_table_lines(thick, 400, 60, 12);
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 1u);
    EXPECT_EQ((*lines)[0].position, 40u);
    // Four unmarked columns split a run; three are bridged.
    auto gapped = white(400, 60);
    for (std::uint32_t x = 0; x < 400; ++x)
        gapped[20 * 400 + x] = (x >= 100 && x < 103) ? 255 : 0;
    for (std::uint32_t x = 0; x < 400; ++x)
        gapped[45 * 400 + x] = (x >= 100 && x < 104) ? 255 : 0;
    lines = detect_table_lines(gapped, 400, 60, 12);
    ASSERT_TRUE(lines);
    // Row 20 stays one line over its gap, while row 45 splits into 0 to 100 and 104 to 400, both
    // long enough to count. That makes three.
    EXPECT_EQ(lines->size(), 3u);
}

TEST(RulingLines, RunsBridgeShortGapsBeforeTheLengthTest) {
    // Dark pieces of one row at width 400 (shortest run 50); each piece alone is too short.
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> dark; // [from, to)
        std::vector<RulingLine> expected;
    };
    // Bridging 30 to 33 joins the pieces into a run of 63, which passes the minimum of 50. If
    // length were tested first, both pieces of 30 would be dropped and the first case would find
    // nothing.
    const Case cases[] = {
        {"three unmarked columns bridged", {{0, 30}, {33, 63}}, {{20, 0, 63}}},
        {"four unmarked columns split", {{0, 30}, {34, 64}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto luma = white(400, 60);
        for (const auto& [from, to] : c.dark) {
            for (std::uint32_t x = from; x < to; ++x)
                luma[20 * 400 + x] = 0;
        }
        const auto lines = detect_table_lines(luma, 400, 60, 12);
        ASSERT_TRUE(lines);
        EXPECT_EQ(*lines, c.expected);
    }
}

TEST(RulingLines, RunsInsideTextBoxesAreStrokesOfTheText) {
    // A rule across row 40, and on row 20 a dark run of 60 pixels that passes every test of a rule
    // but is the stroke of small text when a text box holds it.
    auto luma = white(400, 60);
    for (std::uint32_t x = 0; x < 400; ++x)
        luma[40 * 400 + x] = 0;
    for (std::uint32_t x = 100; x < 160; ++x)
        luma[20 * 400 + x] = 0;
    const RulingLine stroke{20, 100, 160}, rule{40, 0, 400};
    struct Case {
        const char* name;
        std::vector<OcrBox> text;
        std::vector<RulingLine> expected;
    };
    // Boxes are x, y, width, height. The box from 103 to 157 leaves three pixels of the run
    // outside at each end, which is tolerated; the one starting at 104 leaves four on the left,
    // which is not. A box over rows 0 to 19 does not hold row 20. The rule survives a box over its
    // first half, because the box must hold the whole run.
    const Case cases[] = {
        {"no text", {}, {stroke, rule}},
        {"run inside a text box", {{96, 12, 68, 16}}, {rule}},
        {"ink three pixels past both ends of the box", {{103, 12, 54, 16}}, {rule}},
        {"ink four pixels past the box", {{104, 12, 56, 16}}, {stroke, rule}},
        {"box above the run", {{96, 0, 68, 20}}, {stroke, rule}},
        {"box over part of the rule", {{0, 30, 200, 20}}, {stroke, rule}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto lines = detect_table_lines(luma, 400, 60, 12, c.text);
        ASSERT_TRUE(lines);
        EXPECT_EQ(*lines, c.expected);
    }
}

TEST(RulingLines, RegionLimitsContrastAndStatus) {
    // A grey region with dark rules: `rows` full-width rows, and a closed 2 × 2 grid when `boxed`.
    const auto region = [](std::uint32_t width, std::uint32_t height, std::uint8_t ink,
                           std::vector<std::uint32_t> rows, bool boxed) {
        image::BgraImage image{std::vector<std::uint8_t>(std::size_t{width} * height * 4, 200), 0,
                               width, height};
        const auto dark = [&](std::uint32_t x, std::uint32_t y) {
            // Only the three colour bytes are set, and the fourth byte of the pixel keeps its
            // value.
            std::fill_n(image.pixels.begin() + static_cast<std::ptrdiff_t>((y * width + x) * 4), 3,
                        ink);
        };
        for (const auto y : rows) {
            for (std::uint32_t x = 0; x < width; ++x)
                dark(x, y);
        }
        // Three rules each way at 20, 100 and 180 close a 2 × 2 grid. The range includes 180 so
        // that the corners meet, and the test of boxed in the loop condition leaves the other
        // cases undrawn.
        for (const std::uint32_t at : {20u, 100u, 180u}) {
            for (std::uint32_t along = 20; boxed && along <= 180; ++along) {
                dark(along, at);
                dark(at, along);
            }
        }
        return build_ruling_line_set(image);
    };
    struct Case {
        const char* name;
        std::optional<RulingLineSet> set;
        bool present;
        std::size_t horizontal;
        std::uint8_t status;
    };
    // Ink 177 on grey 200 is a contrast of 23 and goes unseen, while 176 gives 24 and counts. An
    // image of unsupported size yields no set at all; a usable one without a table yields a set
    // with status 1 or 2 and no grid. Three parallel rules reach status 1, fewer give 2.
    const Case cases[] = {
        {"7 pixels wide", region(7, 100, 0, {}, false), false, 0, 0},
        {"16,385 pixels wide", region(16'385, 10, 0, {}, false), false, 0, 0},
        {"8 × 8", region(8, 8, 0, {}, false), true, 0, 2},
        {"contrast 23", region(100, 100, 177, {50}, false), true, 0, 2},
        {"contrast 24, one rule", region(100, 100, 176, {50}, false), true, 1, 2},
        {"three rules across", region(100, 100, 176, {20, 50, 80}, false), true, 3, 1},
        {"closed grid", region(200, 200, 0, {}, true), true, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This has to stop the test on a mismatch, since the checks below read the set.
        ASSERT_EQ(c.set.has_value(), c.present);
        if (!c.set) continue;
        EXPECT_EQ(c.set->horizontal.size(), c.horizontal);
        EXPECT_EQ(static_cast<std::uint8_t>(c.set->status), c.status);
        EXPECT_EQ(c.set->grid.has_value(), c.status == 0);
    }
}

TEST(RulingLines, MergeAndPositions) {
    // Positions 10 and 16 are six apart and overlap, so they merge at the middle, 13, over the
    // joint range 0 to 100. Positions 30 and 37 are seven apart and stay separate. The two lines
    // at 30 share no columns, so they stay separate as well. The result is ordered by position,
    // then by start.
    const auto merged = merge_ruling_lines(
        {{10, 0, 100}, {16, 10, 90}, {30, 0, 100}, {37, 0, 100}, {30, 200, 300}});
    EXPECT_EQ(merged,
              (std::vector<RulingLine>{{13, 0, 100}, {30, 0, 100}, {30, 200, 300}, {37, 0, 100}}));
    EXPECT_EQ(ruling_line_positions({{30, 0, 1}, {10, 0, 1}, {30, 5, 9}}),
              (std::vector<std::uint32_t>{10, 30}));
    std::vector<std::size_t> parents{0, 1, 2, 3};
    union_sets(parents, 0, 1);
    union_sets(parents, 2, 1);
    // The first call puts 1 under 0. The second finds 0 as the root of 1 and puts that root under
    // 2, so the whole set follows.
    EXPECT_EQ(parents[0], 2u);
}

TEST(TableLayout, GraphemeSplitsAndBandCollapsing) {
    std::vector<TextPiece> pieces;
    // The box is divided by rounded-down thirds: the cuts fall at 100, 103 and 106, and the last
    // piece takes the remainder up to 110, so no pixel is lost.
    ASSERT_TRUE(split_box_over_graphemes(pieces, 0, 0, "abc", {100, 0, 10, 20}, 5));
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].x, 100u);
    EXPECT_EQ(pieces[1].x, 103u);
    EXPECT_EQ(pieces[2].width, 4u);
    pieces.clear();
    // The space takes its share of the width but makes no piece. Offsets count from the given
    // start, so "b" begins at 4 + 2 = 6.
    ASSERT_TRUE(split_box_over_graphemes(pieces, 0, 4, "a b", {0, 0, 30, 20}, 5));
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[1].start, 6u);
    EXPECT_FALSE(split_box_over_graphemes(pieces, 0, 0, "", {0, 0, 30, 20}, 5));

    const std::vector<std::uint32_t> edges{0, 100, 106, 206};
    // The middle band is only 6 wide and holds neither 50 nor 150, so it is flagged. Collapsing it
    // replaces the edges 100 and 106 by their middle, 103. With a middle band 22 wide, nothing is
    // flagged.
    const auto flags = band_collapse_flags(edges, 20, {50, 150});
    ASSERT_TRUE(flags);
    EXPECT_EQ(*flags, (std::vector<std::uint8_t>{0, 1, 0}));
    EXPECT_EQ(collapse_flagged_bands(edges, *flags), (std::vector<std::uint32_t>{0, 103, 206}));
    EXPECT_EQ(*band_collapse_flags({0, 100, 122, 222}, 20, {50, 150}),
              (std::vector<std::uint8_t>{0, 0, 0}));
    // A flagged band at the border has no neighbour on its outer side, so its outer edge is
    // dropped and the grid starts at 5.
    EXPECT_EQ(collapse_flagged_bands({0, 5, 105, 205}, {1, 0, 0}),
              (std::vector<std::uint32_t>{5, 105, 205}));
}

TEST(TableLayout, ALineReadUpsideDownIsSpreadOverItsBox) {
    // The orientation step turned the second line over: its quad reads from right to left.
    OcrResult result =
        test_fixtures::recognition_of({{{"Tea", 10, 10, 30}}, {{"Milk", 10, 40, 40}}});
    auto& turned = result.lines[1];
    turned.reversed = true;
    result.words[1].reversed = true;
    const OcrQuad upright = *turned.quad;
    // Moving each corner on by two places turns the quad by half a turn while it covers the same
    // area.
    turned.quad = OcrQuad{upright[2], upright[3], upright[0], upright[1]};
    result.words[1].quad = turned.quad;
    for (const auto mode : {PieceMode::Strict, PieceMode::Lenient}) {
        const auto pieces = build_text_pieces(result, mode);
        ASSERT_TRUE(pieces);
        std::vector<TextPiece> of_turned;
        for (const auto& piece : *pieces) {
            if (piece.line == 1) of_turned.push_back(piece);
        }
        ASSERT_EQ(of_turned.size(), 4u);
        // The text still spreads over the box from 10 to 50 in both modes, its first piece at the
        // left. Pieces of a reversed word carry 32,768 on top of the word index in their group,
        // which keeps them apart from upright ones.
        EXPECT_EQ(of_turned[0].x, 10u);
        EXPECT_EQ(of_turned[3].x + of_turned[3].width, 50u);
        EXPECT_EQ(of_turned[0].group, 1u + 32'768);
    }
}

TEST(TableLayout, CellTextsFromPieces) {
    using test_fixtures::recognition_of;
    using test_fixtures::single_slot_grid;
    // Pieces of the recognition, with the pieces of word `moved` (if any) shifted to y = 50.
    const auto pieces_of = [](const OcrResult& result, std::optional<std::uint64_t> moved) {
        auto pieces = *build_text_pieces(result, PieceMode::Strict);
        for (auto& piece : pieces) {
            // For an upright word the group is its index, so this moves every piece of that word
            // together.
            if (moved && piece.group == *moved) piece.y = 50;
        }
        return pieces;
    };
    const OcrResult label_value = recognition_of({{{"Name", 10, 10, 40}, {"Alice", 100, 10, 50}}});
    const OcrResult three_words =
        recognition_of({{{"aa", 10, 10, 20}, {"bb", 40, 10, 20}, {"cc", 70, 10, 20}}});
    const OcrResult wrapped = recognition_of({{{"first", 10, 10, 50}}, {{"second", 10, 35, 60}}});
    OcrResult accented = recognition_of({{{"éa", 10, 10, 20}}});
    struct Case {
        const char* name;
        const OcrResult& result;
        std::vector<TextPiece> pieces;
        TableGrid grid;
        std::optional<std::vector<std::string>> texts;
    };
    // A space survives only between words that land in the same cell. Moving "bb" to y = 50 puts
    // it in the row from 40 to 80, and both spaces around it go, leaving "aacc". A piece outside
    // the grid fails the whole fill: "second" starts at y = 35, past the last edge at 30. So does
    // a byte offset inside a character, since "é" takes two bytes and the piece starts at byte 1.
    const Case cases[] = {
        {"the space between label and value goes with neither", label_value,
         pieces_of(label_value, {}), single_slot_grid({0, 40}, {0, 60, 200}),
         std::vector<std::string>{"Name", "Alice"}},
        {"words of one cell keep their spaces", three_words, pieces_of(three_words, {}),
         single_slot_grid({0, 40}, {0, 200}), std::vector<std::string>{"aa bb cc"}},
        {"a word placed elsewhere leaves no trace", three_words, pieces_of(three_words, 1),
         single_slot_grid({0, 40, 80}, {0, 200}), std::vector<std::string>{"aacc", "bb"}},
        {"two lines of one cell", wrapped, pieces_of(wrapped, {}),
         single_slot_grid({0, 80}, {0, 200}), std::vector<std::string>{"first\nsecond"}},
        {"a piece below the last row edge", wrapped, pieces_of(wrapped, {}),
         single_slot_grid({0, 30}, {0, 200}), std::nullopt},
        {"a piece starting inside a character", accented, {{1, 3, 10, 10, 20, 20, 0, 0}},
         single_slot_grid({0, 80}, {0, 200}), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto filled = fill_cells_from_pieces(c.result, c.pieces, c.grid);
        // Whether a grid comes back must match first, because the expected texts are read below
        // without another check.
        ASSERT_EQ(filled.has_value(), c.texts.has_value());
        if (!filled) continue;
        std::vector<std::string> texts;
        for (const auto& cell : filled->cells)
            texts.push_back(cell.text);
        EXPECT_EQ(texts, *c.texts);
    }
}

} // namespace
} // namespace brivanta::ocr
