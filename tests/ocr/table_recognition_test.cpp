#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "ocr/table_export.hpp"
#include "ocr/table_lines.hpp"
#include "ocr/table_recognition.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::ocr {
namespace {

const std::vector<std::vector<std::string>> kCells{{"Name", "Count", "Price"},
                                                   {"Apple", "12", "3.50"},
                                                   {"Pear", "7", "2.25"},
                                                   {"Plum", "30", "0.80"}};

std::vector<std::string> texts_by_row(const TableGrid& grid) {
    std::vector<std::string> rows(grid.row_edges.size() - 1);
    for (const auto& cell : grid.cells)
        rows[cell.row] += (rows[cell.row].empty() ? "" : "|") + cell.text;
    return rows;
}

TEST(TableRecognition, RuledTableBecomesALinesGrid) {
    test_fixtures::use_shared_data_dir();
    const image::BgraImage image =
        test_fixtures::from_qimage(test_fixtures::draw(test_fixtures::ruled_table(kCells)));
    const auto rules = build_ruling_line_set(image);
    ASSERT_TRUE(rules);
    ASSERT_TRUE(rules->grid);
    EXPECT_EQ(rules->status, RuleStatus::ClosedGrid);
    EXPECT_EQ(rules->grid->row_edges.size(), 5u);
    EXPECT_EQ(rules->grid->column_edges.size(), 4u);
    EXPECT_GT(rules->grid->score, 0.95f);

    OcrCancelToken token;
    const auto table = recognize_table(image, OcrProfile::Tiny, token);
    ASSERT_TRUE(table) << table.error().message().zh;
    ASSERT_TRUE(table->table);
    EXPECT_EQ(table->table->source, TableSource::Lines);
    EXPECT_EQ(texts_by_row(*table->table),
              (std::vector<std::string>{"Name|Count|Price", "Apple|12|3.50", "Pear|7|2.25",
                                        "Plum|30|0.80"}));
    // No structure model exists on this platform; the note says so in the interface language.
    ASSERT_TRUE(table->note);
    const bool names_model =
        table->note->find("表格结构模型在此平台不可用") != std::string::npos ||
        table->note->find("not available on this platform") != std::string::npos;
    EXPECT_TRUE(names_model) << *table->note;
}

TEST(TableRecognition, UnruledAlignedTableBecomesAnAlignmentGrid) {
    test_fixtures::use_shared_data_dir();
    const image::BgraImage image =
        test_fixtures::from_qimage(test_fixtures::draw(test_fixtures::aligned_table(kCells)));
    OcrCancelToken token;
    const auto table = recognize_table(image, OcrProfile::Tiny, token);
    ASSERT_TRUE(table) << table.error().message().zh;
    ASSERT_TRUE(table->table);
    EXPECT_EQ(table->table->source, TableSource::Alignment);
    EXPECT_EQ(texts_by_row(*table->table),
              (std::vector<std::string>{"Name|Count|Price", "Apple|12|3.50", "Pear|7|2.25",
                                        "Plum|30|0.80"}));
    const auto tsv = table_to_tsv(*table->table);
    ASSERT_TRUE(tsv);
    EXPECT_EQ(tsv->substr(0, 17), "Name\tCount\tPrice\r");
}

TEST(TableRecognition, ProseFallsBackToOneCellHoldingTheLine) {
    test_fixtures::use_shared_data_dir();
    auto image =
        render_text_fixture("Just one line of prose", 800, 120, 40, FixtureBackground::Opaque);
    ASSERT_TRUE(image);
    OcrCancelToken token;
    const auto table = recognize_table(*image, OcrProfile::Tiny, token);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->ocr.text, "Just one line of prose");
    ASSERT_TRUE(table->table);
    ASSERT_EQ(table->table->cells.size(), 1u);
    EXPECT_EQ(table->table->cells[0].text, "Just one line of prose");
}

} // namespace
} // namespace brivanta::ocr
