/*
 * Drives a capture view through the life of a recognised table and reads the result back from the
 * view and its host. A check decides whether a grid is accepted for a result; the fixture then
 * installs an accepted table beside its text lines, and the tests look at which paragraphs it
 * covers, the text it gives and what its translation becomes. Translations need a fixed order: the
 * service settings are written first, the result is installed, the translation is started, and the
 * background work is run before the outcome is read. A table that covers every line is translated
 * as a grid, one with text around it as plain text.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "capture_view/capture_keyboard.hpp"
#include "capture_view/recognition/capture_ocr_table.hpp"
#include "capture_view/recognition/ocr_layer_commands.hpp"
#include "capture_view/recognition/ocr_panel_actions.hpp"
#include "capture_view/recognition/ocr_result_layer.hpp"
#include "capture_view/translation/capture_image_translate.hpp"
#include "capture_view/translation/panel_translation.hpp"
#include "inline_background.hpp"
#include "recognition_worker_fixture.hpp"
#include "support/offscreen_qt.hpp"
#include "table_grid_fixture.hpp"
#include "translate/chat_server.hpp"
#include "view_fixture.hpp"

// The table a table recognition found, as the capture window keeps it beside the shown result:
// checked at installation, in the text's place in copies and translations, translated cell by cell.
namespace brivanta::capture_view {
namespace {

using testing::CellSpec;
using testing::HeldCapture;
using testing::InlineBackground;
using testing::table_grid;

// Two columns, the header row and one of data; "Qty" is the column at the right.
ocr::TableGrid fruit_table() {
    // The first two numbers of each cell are its row and column, so read row by row the cells give
    // Name, Qty, then apple, 5, the order of the tab-separated texts expected below.
    return table_grid({0, 10, 20}, {100, 300, 500},
                      {{0, 0, 1, 1, "Name"}, {0, 1, 1, 1, "Qty"}, {1, 0, 1, 1, "apple"}, {1, 1, 1, 1, "5"}});
}

TEST(CaptureOcrTable, OnlyAValidGridWithRisingLinesInsideTheResultIsKept) {
    const auto result = testing::spaced_lines({"a", "b", "c"});
    auto broken = fruit_table();
    broken.cells.pop_back();  // a slot without its cell
    struct Case {
        const char* name;
        ocr::TableGrid grid;
        // Zero-based paragraph indices, where nullopt stands for every line. With three lines the
        // last index is 2, so {0, 2} passes although it skips a line, {1, 3} runs past the end,
        // and {1, 1} fails because equal indices do not rise.
        std::optional<std::vector<std::uint64_t>> lines;
        bool kept;
    } cases[] = {
        {"every line", fruit_table(), std::nullopt, true},
        {"rising lines", fruit_table(), std::vector<std::uint64_t>{0, 2}, true},
        {"a line past the result", fruit_table(), std::vector<std::uint64_t>{1, 3}, false},
        {"lines out of order", fruit_table(), std::vector<std::uint64_t>{1, 1}, false},
        {"a grid missing a cell", broken, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(checked_shown_table(result, c.grid, c.lines).has_value(), c.kept);
    }
}

// Every test gets its own capture and settings folder, so neither a table nor a service profile
// carries over from one test to the next.
class CaptureOcrTableView : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ::brivanta::testing::start_offscreen_qt(); }

    void SetUp() override {
        // Tests that start a translation must call background.run on this same view before they
        // read its outcome.
        background.install(capture.view);
        // Both settings places are the folder that use_service writes settings.json into.
        capture.view.switches.store_settings_in(settings::SettingsPlaces{capture.folder.path(), capture.folder.path()});
    }

    // Shows the lines as a table recognition that found `grid` over the lines given.
    void show_table(const std::vector<std::string>& lines, std::optional<std::vector<std::uint64_t>> covered) {
        // The grid is the same whatever the lines say, so callers pass lines whose covered part
        // spells out its rows.
        install_capture_ocr_result(capture.view, testing::spaced_lines(lines), true, OcrShownTable{fruit_table(), std::move(covered)});
        // Checked before ocr() is dereferenced below. A failed ASSERT leaves this helper only, not
        // the test that called it.
        ASSERT_TRUE(capture.view.recognised.ocr());
        ASSERT_EQ(capture.view.recognised.ocr()->shown.paragraphs.size(), lines.size());
        ASSERT_TRUE(current_capture_ocr_table(capture.view));
    }

    void use_service(const std::string& endpoint) {
        // The temporary stream closes at the end of the statement, so the file is complete when
        // the helper returns. The endpoint goes into the JSON unescaped and must hold no quotes or
        // backslashes.
        std::ofstream(capture.folder.path() / "settings.json")
            << R"({"service_profiles":[{"id":"mine","endpoint":")" << endpoint
            << R"(","model":"m"}],"translate_profile":"mine","translate_target":"zh","language":"zh"})";
    }


    HeldCapture capture{PixelRect{0, 0, 100, 40}};
    // Declared after the capture, so it is destroyed before the view it is installed in.
    InlineBackground background;
};

TEST_F(CaptureOcrTableView, TheTableStandsOnceInThePlaceOfItsParagraphs) {
    show_table({"Prices", "Name Qty", "apple 5", "Thanks"}, std::vector<std::uint64_t>{1, 2});
    EXPECT_EQ(table_covered_text_mask(capture.view, 4), (std::vector<bool>{false, true, true, false}));
    EXPECT_TRUE(table_lies_in_text(capture.view));
    // Paragraphs 1 and 2 give way to one table: its rows are joined by \r\n, while a plain \n
    // separates it from Prices and Thanks.
    EXPECT_EQ(ocr_text_with_table_tsv(capture.view), "Prices\nName\tQty\r\napple\t5\nThanks");
}

TEST_F(CaptureOcrTableView, ATableOfEveryLineIsTheWholeTextAndGoesWhenTheAreaMoves) {
    show_table({"Name Qty", "apple 5"}, std::nullopt);
    EXPECT_EQ(table_covered_text_mask(capture.view, 2), (std::vector<bool>{true, true}));
    // No paragraph is left outside the table, so it counts as the whole text and not as part of
    // one.
    EXPECT_FALSE(table_lies_in_text(capture.view));
    EXPECT_EQ(ocr_text_with_table_tsv(capture.view), "Name\tQty\r\napple\t5");
    set_selection(capture.view, PixelRect{0, 0, 60, 30});
    EXPECT_FALSE(current_capture_ocr_table(capture.view));
    // The mask keeps the length asked for, with nothing covered once the table is gone.
    EXPECT_EQ(table_covered_text_mask(capture.view, 2), (std::vector<bool>{false, false}));
}

TEST_F(CaptureOcrTableView, ATableAloneIsTranslatedCellByCellIntoACopyOfItsGrid) {
    translate::ChatServer server;
    use_service(server.endpoint("whole"));
    show_table({"Name Qty", "apple 5"}, std::nullopt);
    ASSERT_TRUE(translate_capture_ocr_result(capture.view, capture.host));
    background.run(capture.view, capture.host);
    const auto* done = current_panel_translation(capture.view);
    ASSERT_TRUE(done);
    ASSERT_EQ(done->status, PanelTranslationStatus::done) << done->text;
    ASSERT_TRUE(done->grid);
    std::vector<std::string> translated;
    for (const auto& cell : done->grid->cells) translated.push_back(cell.text);
    // The test service's reply shows as upper case, which leaves "5" as it was.
    EXPECT_EQ(translated, (std::vector<std::string>{"NAME", "QTY", "APPLE", "5"}));
    EXPECT_EQ(done->text, "NAME\tQTY\r\nAPPLE\t5");
    EXPECT_EQ(done->grid->column_edges, fruit_table().column_edges);
    // The grid shown stays as recognised.
    EXPECT_EQ(capture.view.recognised.ocr()->shown.grid->grid.cells[0].text, "Name");
    // Its copy keeps the table: the rows tab-separated beside an HTML table of the translated cells.
    ASSERT_TRUE(copy_panel_translation(capture.view, capture.host));
    EXPECT_EQ(capture.host.copied_text, "NAME\tQTY\r\nAPPLE\t5");
    ASSERT_TRUE(capture.host.copied_html);
    // Starts at the end of the cell's opening tag, so attributes in that tag do not matter.
    EXPECT_NE(capture.host.copied_html->find(">APPLE</td>"), std::string::npos) << *capture.host.copied_html;
}

TEST_F(CaptureOcrTableView, ATableInsideTextIsTranslatedAsTextWithItsRowsTabSeparated) {
    translate::ChatServer server;
    use_service(server.endpoint("whole"));
    show_table({"Prices", "Name Qty", "apple 5"}, std::vector<std::uint64_t>{1, 2});
    ASSERT_TRUE(translate_capture_ocr_result(capture.view, capture.host));
    background.run(capture.view, capture.host);
    const auto* done = current_panel_translation(capture.view);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->status, PanelTranslationStatus::done) << done->text;
    // Prices lies outside the table, which is enough for the translation to carry no grid; the
    // tabs and row breaks survive in its text.
    EXPECT_FALSE(done->grid);
    EXPECT_EQ(done->text, "PRICES\nNAME\tQTY\r\nAPPLE\t5");
}

TEST_F(CaptureOcrTableView, TranslatingThePictureOfATableHandsItToThePanel) {
    translate::ChatServer server;
    use_service(server.endpoint("whole"));
    show_table({"Name Qty", "apple 5"}, std::nullopt);
    start_capture_image_translation(capture.view, capture.host);
    // The panel and the status message change as soon as the translation starts, so both are
    // checked before the background work runs.
    EXPECT_EQ(capture.view.recognised.ocr()->panel.view(), OcrPanelView::Translation);
    EXPECT_EQ(capture.view.output.status_message(), "表格按单元格翻译，可在译文页复制并保留结构");
    background.run(capture.view, capture.host);
    const auto* done = current_panel_translation(capture.view);
    ASSERT_TRUE(done);
    EXPECT_TRUE(done->grid);
    // The translation went to the panel, so no object was placed on the picture.
    EXPECT_TRUE(annotation::document_objects(capture.view.editing.editor().document).empty());
}

TEST_F(CaptureOcrTableView, TranslateAllPassesTheSelectionByWhereTranslateTakesIt) {
    translate::ChatServer server;
    use_service(server.endpoint("whole"));
    struct Case {
        const char* name;
        OcrPanelAction action;
        const char* text;
        bool by_paragraphs;
    } cases[] = {
        {"translate all", OcrPanelTranslateAll{}, "ONE\n\nTWO", true},
        {"translate", OcrPanelCommand{static_cast<std::uint64_t>(OcrTextCommand::Translate), false}, "ONE", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share one view, so the result is installed anew for each.
        install_capture_ocr_result(capture.view, testing::spaced_lines({"one", "two"}), false);
        ASSERT_TRUE(capture.view.recognised.ocr());
        // The range 0 to 3 is the word "one". Translate sends just that and gives ONE, while
        // translate all takes both paragraphs and gives ONE and TWO with a blank line between
        // them.
        set_layer_selection(*capture.view.recognised.ocr(), {0, 3});
        ASSERT_TRUE(apply_ocr_panel_action(capture.view, c.action, capture.host));
        background.run(capture.view, capture.host);
        const auto* done = current_panel_translation(capture.view);
        ASSERT_TRUE(done);
        EXPECT_EQ(done->text, c.text);
        EXPECT_EQ(done->paragraphs.has_value(), c.by_paragraphs);
    }
}

}  // namespace
}  // namespace brivanta::capture_view
