#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "capture_view/recognition/capture_ocr_table.hpp"
#include "capture_window/ocr_panel.hpp"
#include "capture_window_display_fixture.hpp"
#include "clipboard/clipboard_write.hpp"
#include "selftest/text_fixture.hpp"
#include "../ui/xdotool.hpp"

// A table on the frozen screen, read with the recognition flyout's table row: the panel opens
// on its Table view with the grid of the table's cells, and Paragraphs shows the same grid in the
// place of the table's lines.
namespace brivanta::capture_window {
namespace {

// The resident as the test sees it: it takes every copy and keeps none.
class TakenCopies final : public clipboard::ResidentClipboard {
public:
    core::Result<bool> take_clipboard(std::span<const platform::ClipboardItem>) override { return true; }
};

class CaptureOcrTableDisplay : public testing::CaptureWindowDisplayTest {
protected:
    TakenCopies resident;
    static constexpr std::uint32_t kLeft = 80, kTop = 120, kCellWidth = 180, kCellHeight = 80;
    static constexpr const char* kCells[3][2] = {{"Name", "Price"}, {"apple", "120"}, {"melon", "450"}};

    // White screen; a 3 × 2 table of words in aligned columns, as a terminal shows one.
    static std::shared_ptr<image::BgraImage> table_canvas() {
        auto layer = std::make_shared<image::BgraImage>();
        layer->width = kWidth;
        layer->height = kHeight;
        layer->pixels.assign(std::size_t{kWidth} * kHeight * 4, 0xFF);
        for (std::uint32_t r = 0; r < 3; ++r) {
            for (std::uint32_t c = 0; c < 2; ++c) {
                auto word = selftest::render_text_fixture(kCells[r][c], kCellWidth, kCellHeight, 28,
                                                          selftest::FixtureBackground::Opaque);
                EXPECT_TRUE(word);
                if (word) selftest::paste_image(*layer, *word, kLeft + c * kCellWidth, kTop + r * kCellHeight);
            }
        }
        return layer;
    }
};

TEST_F(CaptureOcrTableDisplay, AnAlignedTableShowsAsAGridInTheTableAndParagraphsViews) {
    auto services = recognition_services(resident);
    const image::PixelRect area{60, 100, 2 * kCellWidth + 40, 3 * kCellHeight + 40};
    ui::Window& window = open_capture_window(table_canvas(), area, services);
    view().switches.set_key_hints_setting(false);
    draw_frame(window);
    draw_frame(window);

    choose_recognition_row(window, "recognize-table");
    ASSERT_TRUE(wait_until([&] {
        draw_frame(window);
        return view().recognised.ocr() != nullptr;
    }, 120'000)) << view().output.status_message();
    draw_frame(window);
    const auto* table = capture_view::current_capture_ocr_table(view());
    ASSERT_TRUE(table) << view().recognised.ocr()->shown.result->text;
    ASSERT_EQ(table->grid.row_edges.size(), 4u);
    ASSERT_EQ(table->grid.column_edges.size(), 3u);
    EXPECT_EQ(view().recognised.ocr()->panel.view(), capture_view::OcrPanelView::Table);

    // Every cell's word in the grid, the caption under it.
    const auto grid_texts = texts_under(window, "ocr-table-grid");
    for (const auto& row : kCells) {
        for (const char* word : row) EXPECT_NE(std::ranges::find(grid_texts, word), grid_texts.end()) << word;
    }
    const auto caption = texts_under(window, "ocr-table-caption");
    ASSERT_EQ(caption.size(), 1u);
    EXPECT_TRUE(caption[0].starts_with("3 rows × 2 columns · ")) << caption[0];

    if (const char* shot = std::getenv("LUMETRA_OCR_TABLE_SHOT")) {
        // For looking at the panel by eye.
        (void)std::system((std::string("import -window root ") + shot).c_str());
    }

    // The Paragraphs view shows the table as one block and no paragraph of its lines.
    view().recognised.ocr()->panel.set_view(capture_view::OcrPanelView::Paragraphs);
    draw_frame(window);
    EXPECT_FALSE(texts_under(window, "ocr-table-block").empty());
    const auto body = texts_under(window, "ocr-panel-body");
    EXPECT_EQ(std::ranges::count(body, std::string("apple")), 1);
}

}  // namespace
}  // namespace brivanta::capture_window
