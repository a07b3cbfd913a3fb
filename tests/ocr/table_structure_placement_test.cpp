/*
 * Checks how recognised lines are put into the cells of a grid that a structure model proposed.
 * Each test pairs one-word lines with a hand-made grid from model_grid, and then looks at the
 * cells, at the covered lines, or at the edges after ruling lines have pulled on them.
 */
#include <gtest/gtest.h>

#include "ocr/table/structure_placement.hpp"
#include "table_text_fixture.hpp"

namespace brivanta::ocr {
namespace {

using test_fixtures::one_word_lines;
using test_fixtures::recognition_of;
using test_fixtures::single_slot_grid;

const std::vector<std::vector<std::string>> kRows{{"Apple", "12"}, {"Pear", "7"}, {"Plum", "30"}};

TableGrid model_grid(std::vector<std::uint32_t> rows, std::vector<std::uint32_t> columns) {
    return single_slot_grid(rows, columns, 0.9f, TableSource::StructureModel);
}

TEST(StructurePlacement, PlacesTheLinesInsideTheModelsBox) {
    const auto whole =
        place_text_in_structure_grid(recognition_of(one_word_lines(kRows, {10, 200})), nullptr,
                                     model_grid({5, 35, 65, 95}, {5, 150, 260}));
    ASSERT_TRUE(whole) << whole.error().message().en;
    // With every line inside the grid, the list of covered lines stays unset rather than naming
    // them all.
    EXPECT_FALSE(whole->covered_lines);
    EXPECT_EQ(whole->grid.cells[3].text, "7");
    EXPECT_EQ(whole->grid.column_edges, (std::vector<std::uint32_t>{5, 150, 260}));

    auto lines = one_word_lines(kRows, {10, 200}, 80);
    lines.insert(lines.begin(), test_fixtures::Line{{"Fruit", 10, 10, 50}});
    const OcrResult titled = recognition_of(lines);
    const auto below_title = place_text_in_structure_grid(
        titled, nullptr, model_grid({75, 105, 135, 165}, {5, 150, 260}));
    ASSERT_TRUE(below_title);
    EXPECT_EQ(below_title->covered_lines, (std::vector<std::uint64_t>{1, 2, 3, 4, 5, 6}));

    // The left edge at 30 lies to the right of where the first column's words start, at 10. A line
    // that is cut this way makes the placement fail.
    const auto cut = place_text_in_structure_grid(titled, nullptr,
                                                  model_grid({75, 105, 135, 165}, {30, 150, 260}));
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.error().message().en, "Table structure does not fully cover the text");
    EXPECT_EQ(cut.error().message().zh, "表格结构未完整覆盖识别文字");
}

TEST(StructurePlacement, EdgesMoveOntoNearbyRules) {
    const OcrResult result = recognition_of(one_word_lines(kRows, {10, 200}));
    RulingLineSet rules;
    // The rule stands at x = 152, 2 pixels from the model's edge at 150, and runs past the table
    // at both ends.
    rules.vertical = {{152, 0, 200}};
    const auto snapped =
        place_text_in_structure_grid(result, &rules, model_grid({5, 35, 65, 95}, {5, 150, 260}));
    ASSERT_TRUE(snapped);
    EXPECT_EQ(snapped->grid.column_edges, (std::vector<std::uint32_t>{5, 152, 260}));
    // The cells must follow the moved edge: 152 - 5 = 147 on its left and 260 - 152 = 108 on its
    // right.
    EXPECT_EQ(snapped->grid.cells[0].width, 147u);
    EXPECT_EQ(snapped->grid.cells[1].x, 152u);
    EXPECT_EQ(snapped->grid.cells[1].width, 108u);

    // The table reaches from y = 5 to 95, so this rule runs along 35 of its 90 pixels, short of
    // the 45 that make half.
    rules.vertical = {{152, 0, 40}}; // covers less than half of the table's height
    const auto kept =
        place_text_in_structure_grid(result, &rules, model_grid({5, 35, 65, 95}, {5, 150, 260}));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->grid.column_edges, (std::vector<std::uint32_t>{5, 150, 260}));
}

} // namespace
} // namespace brivanta::ocr
