/*
 * Checks the translation of a recognised table, from cutting it into batches to writing the
 * results into a copy of the grid. The requests go to a local chat server whose log shows what was
 * sent, or that nothing was. Grids come from grid_of, so a broken one is made by damaging a valid
 * one.
 */
#include <gtest/gtest.h>

#include "chat_server.hpp"
#include "translate/table_cells.hpp"

namespace brivanta::translate {
namespace {

// A valid grid of rows × columns cells of 10 × 10 pixels, with the texts in row-major order.
ocr::TableGrid grid_of(std::uint64_t rows, std::uint64_t columns, const std::vector<std::string>& texts) {
    ocr::TableGrid grid;
    // The loop includes the upper bound because n rows have n + 1 edges: 10 rows give 0, 10 and so
    // on up to 100.
    for (std::uint32_t r = 0; r <= rows; ++r) grid.row_edges.push_back(10 * r);
    for (std::uint32_t c = 0; c <= columns; ++c) grid.column_edges.push_back(10 * c);
    for (std::uint64_t r = 0; r < rows; ++r) {
        for (std::uint64_t c = 0; c < columns; ++c) {
            ocr::TableCell cell;
            // The index is not checked, so texts must hold at least rows * columns entries.
            cell.text = texts[r * columns + c];
            cell.row = r;
            cell.column = c;
            cell.x = static_cast<std::uint32_t>(10 * c);
            cell.y = static_cast<std::uint32_t>(10 * r);
            cell.width = cell.height = 10;
            grid.cells.push_back(cell);
        }
    }
    return grid;
}

// The result is the index just past the batch, so it is also the start of the next: 70 cells split
// into 0 to 63 and 64 to 69.
TEST(TableCells, BatchesOf64CellsOr12000Characters) {
    std::vector<std::string> texts(70, "x");
    EXPECT_EQ(table_batch_end(grid_of(10, 7, texts), 0), 64U);
    EXPECT_EQ(table_batch_end(grid_of(10, 7, texts), 64), 70U);
    // 5,000 characters each (two bytes apiece): two fit, the third would pass 12,000.
    std::string long_text;
    for (int i = 0; i < 5000; ++i) long_text += "é";
    const auto long_grid = grid_of(1, 4, {long_text, long_text, long_text, "y"});
    EXPECT_EQ(table_batch_end(long_grid, 0), 2U);
    // From cell 2 the count is 5,000 + 1, so the last two cells fit together.
    EXPECT_EQ(table_batch_end(long_grid, 2), 4U);
    // A single cell over the limit cannot go into any batch, which gives no value instead of an
    // empty batch.
    EXPECT_FALSE(table_batch_end(grid_of(1, 1, {std::string(12001, 'z')}), 0).has_value());
}

TEST(TableCells, TranslatesACopyBatchByBatch) {
    ChatServer server;
    std::vector<std::string> texts;
    for (int i = 0; i < 70; ++i) texts.push_back("cell " + std::to_string(i));
    // Without letters this cell is not sent, which leaves a gap between c64 and c66 in the second
    // request.
    texts[65] = "3.5";
    const auto grid = grid_of(10, 7, texts);
    const TranslationService service{server.endpoint("whole"), "m", "en", ""};
    const auto translated = translate_table_cells(server.options(), service, grid, {});
    ASSERT_TRUE(translated.has_value()) << translated.error().message().en;
    EXPECT_EQ(translated->cells[0].text, "CELL 0");
    EXPECT_EQ(translated->cells[69].text, "CELL 69");
    EXPECT_EQ(translated->cells[65].text, "3.5");
    EXPECT_EQ(grid.cells[0].text, "cell 0");

    // 70 cells make two batches, hence two requests.
    const auto log = server.wait_for_log(2);
    ASSERT_EQ(log.size(), 2U);
    const std::string second = nlohmann::json::parse(log[1]["body"].get<std::string>())["messages"][0]["content"];
    // Ids follow the position in the whole grid and do not restart per batch. The number in "cell
    // 64" travels as a marker.
    EXPECT_NE(second.find(R"({"cells":[{"id":"c64","text":"cell __LM_KEEP_0__"},{"id":"c66")"), std::string::npos);
}

TEST(TableCells, RefusesInvalidGridsAndStopsWhenCancelled) {
    ChatServer server;
    const TranslationService service{server.endpoint("whole"), "m", "en", ""};
    auto broken = grid_of(1, 2, {"a", "b"});
    // One cell is left for two columns, so the grid no longer matches its edges.
    broken.cells.pop_back();
    EXPECT_EQ(translate_table_cells(server.options(), service, broken, {}).error().message().en,
              "Table structure was not preserved. The original table is retained; retry");
    core::CancelSource cancel;
    cancel.cancel_and_drop();
    EXPECT_EQ(translate_table_cells(server.options(), service, grid_of(1, 1, {"a"}), cancel.token()).error().message().en,
              "Translation cancelled");
    // Both calls were refused before a request went out.
    EXPECT_TRUE(server.log().empty());
}

}  // namespace
}  // namespace brivanta::translate
