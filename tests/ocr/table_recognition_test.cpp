/*
 * Runs the whole table recognition on drawn images and compares the grid that comes back with the
 * texts that were drawn. A ruled drawing must end as a Lines grid, an unruled one as an Alignment
 * grid, and a line of prose as a grid of one cell. Tests that draw kCells go through
 * recognise_cells, which runs the recognition, checks source and texts, and hands the result on
 * for closer checks of the note, the covered lines or the export.
 */
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "ocr/table/export.hpp"
#include "ocr/table/lines.hpp"
#include "ocr/table/recognition.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::ocr {
namespace {

// The same texts are written out again, joined by "|", in recognise_cells, so a change here needs
// the same change there.
const std::vector<std::vector<std::string>> kCells{{"Name", "Count", "Price"},
                                                   {"Apple", "12", "3.50"},
                                                   {"Pear", "7", "2.25"},
                                                   {"Plum", "30", "0.80"}};

// Rows and cells are compared as one string each, in the order in which the grid lists its cells.
// The separator goes in only once a row has text, so an empty first cell leaves no trace: "" and
// "12" give "12", not "|12".
std::vector<std::string> texts_by_row(const TableGrid& grid) {
    // Edges enclose the rows, so five edges make four rows. The grid needs at least one edge, or
    // the subtraction wraps around.
    std::vector<std::string> rows(grid.row_edges.size() - 1);
    for (const auto& cell : grid.cells)
        rows[cell.row] += (rows[cell.row].empty() ? "" : "|") + cell.text;
    return rows;
}

// Recognises the image's table and checks that `source` built it with the cells of kCells.
TableRecognitionResult recognise_cells(const image::BgraImage& image, TableSource source) {
    core::CancelSource token;
    auto table =
        recognize_table(image, OcrProfile::Tiny, test_fixtures::engine_environment(), token);
    // ASSERT_TRUE cannot be used in a function that returns a value, so the early return below
    // stops the work on failure. The message is built only when the check fails, which is when
    // there is an error to read.
    EXPECT_TRUE(table) << table.error().message().zh;
    if (!table) return {};
    EXPECT_TRUE(table->table);
    if (table->table) {
        EXPECT_EQ(table->table->source, source);
        EXPECT_EQ(texts_by_row(*table->table),
                  (std::vector<std::string>{"Name|Count|Price", "Apple|12|3.50", "Pear|7|2.25",
                                            "Plum|30|0.80"}));
    }
    return std::move(*table);
}

TEST(TableRecognition, RuledTableBecomesALinesGrid) {
    const image::BgraImage image =
        test_fixtures::from_qimage(test_fixtures::draw(test_fixtures::ruled_table(kCells)));
    const auto rules = build_ruling_line_set(image);
    ASSERT_TRUE(rules);
    ASSERT_TRUE(rules->grid);
    EXPECT_EQ(rules->status, RuleStatus::ClosedGrid);
    // Four rows lie between five edges and three columns between four.
    EXPECT_EQ(rules->grid->row_edges.size(), 5u);
    EXPECT_EQ(rules->grid->column_edges.size(), 4u);
    EXPECT_GT(rules->grid->score, 0.95f);

    const auto table = recognise_cells(image, TableSource::Lines);
    ASSERT_TRUE(table.table);
    // No structure model exists on this platform; the note says so in both languages, and the
    // console picks one when it prints it.
    ASSERT_TRUE(table.note);
    EXPECT_NE(table.note->zh.find("表格结构模型在此平台不可用"), std::string::npos)
        << table.note->zh;
    EXPECT_NE(table.note->en.find("not available on this platform"), std::string::npos)
        << table.note->en;
}

TEST(TableRecognition, RuledChineseTableKeepsEveryCell) {
    const std::vector<std::vector<std::string>> cells{
        {"姓名", "部门", "城市", "电话"},   {"张伟", "研发部", "北京", "1380"},
        {"王芳", "市场部", "上海", "1391"}, {"李娜", "财务部", "广州", "1502"},
        {"刘洋", "人事部", "深圳", "1867"}, {"陈静", "销售部", "杭州", "1355"},
        {"杨磊", "客服部", "成都", "1776"}, {"赵敏", "法务部", "南京", "1598"}};
    const image::BgraImage image =
        test_fixtures::from_qimage(test_fixtures::draw(test_fixtures::ruled_table(cells)));
    // recognise_cells compares with kCells, so this test makes the call itself and builds its own
    // expectation in the form of texts_by_row.
    core::CancelSource token;
    auto table =
        recognize_table(image, OcrProfile::Tiny, test_fixtures::engine_environment(), token);
    ASSERT_TRUE(table) << table.error().message().zh;
    ASSERT_TRUE(table->table);
    EXPECT_EQ(table->table->source, TableSource::Lines);
    std::vector<std::string> want;
    for (const auto& row : cells) {
        std::string joined;
        for (const auto& cell : row)
            joined += (joined.empty() ? "" : "|") + cell;
        want.push_back(joined);
    }
    EXPECT_EQ(texts_by_row(*table->table), want);
}

TEST(TableRecognition, UnruledAlignedTableBecomesAnAlignmentGrid) {
    const image::BgraImage image =
        test_fixtures::from_qimage(test_fixtures::draw(test_fixtures::aligned_table(kCells)));
    const auto table = recognise_cells(image, TableSource::Alignment);
    ASSERT_TRUE(table.table);
    const auto tsv = table_to_tsv(*table.table);
    ASSERT_TRUE(tsv);
    // The 17 characters are 4 + 1 + 5 + 1 + 5 for the names and tabs, plus the carriage return
    // that shows the row ends after "Price".
    EXPECT_EQ(tsv->substr(0, 17), "Name\tCount\tPrice\r");
}

TEST(TableRecognition, TableBetweenATitleAndAFooterCoversOnlyItsLines) {
    auto drawing = test_fixtures::aligned_table(kCells);
    // The shift comes before the title is added, so the title stays at y = 20 above the table. Of
    // the 160 pixels added to the height, 80 are left below for the footer.
    for (auto& text : drawing.texts)
        text.y += 80;
    drawing.height += 160;
    drawing.texts.insert(drawing.texts.begin(), {40, 20, "Fruit prices this week"});
    drawing.texts.push_back({40, drawing.height - 60, "Source: the weekly market survey"});
    const image::BgraImage image = test_fixtures::from_qimage(test_fixtures::draw(drawing));
    const auto table = recognise_cells(image, TableSource::Alignment);
    ASSERT_TRUE(table.table);
    ASSERT_TRUE(table.covered_lines);
    EXPECT_EQ(table.covered_lines->size(), 12u);
    EXPECT_EQ(table.covered_lines->front(), 1u);
    EXPECT_EQ(table.covered_lines->back(), table.ocr.lines.size() - 2);
}

TEST(TableRecognition, ProseFallsBackToOneCellHoldingTheLine) {
    auto image = selftest::render_text_fixture("Just one line of prose", 800, 120, 40,
                                               selftest::FixtureBackground::Opaque);
    ASSERT_TRUE(image);
    core::CancelSource token;
    const auto table =
        recognize_table(*image, OcrProfile::Tiny, test_fixtures::engine_environment(), token);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->ocr.text, "Just one line of prose");
    ASSERT_TRUE(table->table);
    ASSERT_EQ(table->table->cells.size(), 1u);
    EXPECT_EQ(table->table->cells[0].text, "Just one line of prose");
}

} // namespace
} // namespace brivanta::ocr
