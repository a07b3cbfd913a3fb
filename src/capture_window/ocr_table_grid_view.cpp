/*
 * Draws a recognised table as absolutely placed cells inside a box of fixed size, and puts that
 * box together with a caption, a notice or a button for the result panel. The two view builders
 * take the current table from the capture view, turn the panel width into a grid width and hand
 * the table's grid to the one grid builder, which itself needs no capture view. Columns keep the
 * proportions of their edges, while rows share one fixed height. Nothing is stored here: a press
 * on a cell goes out through the panel events, and the picked cell comes in as an index.
 */
#include "capture_window/ocr_table_grid_view.hpp"

#include <algorithm>
#include <utility>

#include "capture_view/recognition/capture_ocr_table.hpp"
#include "capture_view/recognition/ocr_panel_actions.hpp"
#include "capture_window/ocr_panel_controls.hpp"

namespace brivanta::capture_window {

namespace {

// There is no default case, so a compiler that warns about unhandled enum values can point at a
// new source. The return after the switch gives such a value an empty name.
std::string source_name(ocr::TableSource source) {
    switch (source) {
    case ocr::TableSource::Lines: return ocr_panel_text("线条", "Lines");
    case ocr::TableSource::Alignment: return ocr_panel_text("对齐", "Alignment");
    case ocr::TableSource::TextGrid: return ocr_panel_text("文字网格", "Text grid");
    case ocr::TableSource::StructureModel: return ocr_panel_text("SLANet 模型", "SLANet model");
    }
    return {};
}

// N rows or columns are bounded by N + 1 edges: the edges 0, 40, 100 make 2. The empty list is
// handled first because size() - 1 is unsigned and would wrap to a huge count.
std::size_t edge_count(const std::vector<std::uint32_t>& edges) { return edges.empty() ? 0 : edges.size() - 1; }

}  // namespace

float ocr_table_grid_width(float panel_width) {
    // The panel's border, the body's padding, the grid's margin and its border.
    return std::max(panel_width - 2 - 12 - 8 - 2, 1.0F);
}

ui::Element ocr_table_grid_view(const ocr::TableGrid& grid, float width, bool pickable, std::optional<std::size_t> selected,
                                const theme::ThemePalette& palette, const OcrPanelEvents& events) {
    const std::size_t rows = edge_count(grid.row_edges);
    // The box is 2 points larger each way than the area of the cells, to make room for its own
    // border: 3 rows of 30 points make it 92 high.
    auto container = ui::div()
                         .id_as("ocr-table-grid")
                         .margin({2, 4, 0, 4})
                         .shrink(0)
                         .w(ui::Length::px(width + 2))
                         .h(ui::Length::px(static_cast<float>(rows) * kOcrTableRowHeight + 2))
                         .border(ui::Edges::all(1))
                         .border_color(ui::rgb(palette.border))
                         .rounded(ui::Corners::all(kOcrPanelRadius))
                         .overflow_hidden();
    // Without column edges there is no front() or back() to measure from, so the box is returned
    // without cells.
    if (grid.column_edges.empty()) return container;
    // Edges are measured from the first one, so a table that starts at 50 still fills the grid
    // from its left side. The minimum of 1 keeps the division below away from zero when the first
    // and last edges coincide.
    const double x0 = grid.column_edges.front();
    const double span = std::max(static_cast<double>(grid.column_edges.back()) - x0, 1.0);
    // Maps an edge index to its share of the table's width. With the edges 50, 110, 250 the span
    // is 200, and edge 1 gives 60 / 200 = 0.3. An index past the end is clamped to the last edge,
    // so a cell whose span runs too far stops at the right border.
    const auto fraction = [&](std::uint64_t edge) {
        return (static_cast<double>(grid.column_edges[std::min<std::size_t>(edge, grid.column_edges.size() - 1)]) - x0) / span;
    };
    // The index i is the cell's place in grid.cells. The element id, the press event and
    // `selected` all use it, so `selected` must come from the same grid.
    for (std::size_t i = 0; i < grid.cells.size(); ++i) {
        const auto& cell = grid.cells[i];
        const double left = fraction(cell.column);
        // Runs from the cell's first edge to the edge after its last column, so a merged cell
        // covers the edges in between. With the edges above, column 1 with a span of 1 gets 1.0 -
        // 0.3 = 0.7 of the width.
        const double cell_width = fraction(cell.column + cell.column_span) - left;
        auto element = ui::div()
                           .id_as("ocr-table-cell-" + std::to_string(i))
                           .absolute()
                           .left(static_cast<float>(left * width))
                           .top(static_cast<float>(cell.row) * kOcrTableRowHeight)
                           .w(ui::Length::px(static_cast<float>(cell_width * width)))
                           .h(ui::Length::px(static_cast<float>(cell.row_span) * kOcrTableRowHeight))
                           .border(ui::Edges::all(1))
                           .border_color(ui::rgb(palette.border))
                           .padding(ui::Edges::xy(6, 5))
                           .font_size(12.5F)
                           .overflow_hidden()
                           .child(ui::text(cell.text).no_wrap());
        // The header's background is set before the selected one, so that a picked cell in row 0
        // ends up with the selected colour and keeps its semibold weight.
        if (cell.row == 0) element = std::move(element).bg(ui::rgb(palette.hover)).font_weight(ui::FontWeight::semibold);
        // An empty optional compares unequal to any index, so no cell is marked when none is
        // picked.
        if (selected == i) element = std::move(element).bg(ui::rgb(palette.selected));
        if (pickable) element = ocr_panel_clickable(events, std::move(element), capture_view::OcrPanelTableCell{i});
        container = std::move(container).child(std::move(element));
    }
    return container;
}

std::string ocr_table_caption(const ocr::TableGrid& grid, bool inside_text, bool manual) {
    const std::string rows = std::to_string(edge_count(grid.row_edges));
    const std::string columns = std::to_string(edge_count(grid.column_edges));
    // Joined from fragments that are picked per language, with the numbers between them. In
    // English, a table of 3 by 4 found by lines reads "3 rows × 4 columns · Lines" and then the
    // copy hint.
    return ocr_panel_text(inside_text ? "正文中的表格，" : "", inside_text ? "Table within text · " : "") + rows +
           ocr_panel_text(" 行 × ", " rows × ") + columns + ocr_panel_text(" 列，来源：", " columns · ") + source_name(grid.source) +
           ocr_panel_text(manual ? "（手动表格识别，请核对）" : "", manual ? " (manual table, please check)" : "") +
           ocr_panel_text("；图上已描出单元格，复制保留合并单元格。", "; cells are outlined on the image, copy keeps merged cells.");
}

ui::Element ocr_table_view(const capture_view::CaptureView& view, float panel_width, const theme::ThemePalette& palette,
                           const OcrPanelEvents& events) {
    // Dereferenced without a test, so this may only be called while the view holds an OCR result.
    const auto& state = *view.recognised.ocr();
    auto body = ui::div().id_as("ocr-table-view").flex_col();
    if (const auto* table = capture_view::current_capture_ocr_table(view)) {
        body = std::move(body)
                   .child(ocr_table_grid_view(table->grid, ocr_table_grid_width(panel_width), true, state.selected_cell, palette, events))
                   .child(ui::div()
                              .id_as("ocr-table-caption")
                              .margin({8, 6, 0, 6})
                              .font_size(12)
                              .text_color(ui::rgb(palette.text_muted))
                              .child(ui::text(ocr_table_caption(table->grid, capture_view::table_lies_in_text(view), state.shown.table))));
    } else {
        body = std::move(body).child(
            ocr_panel_notice(palette, ocr_panel_text("没有识别出完整表格，或正文已编辑。仍可在“段落”或“逐行”中复制。",
                                                     "No reliable table found, or the text was edited. Copy from Lines or "
                                                     "Paragraphs instead."))
                .id_as("ocr-table-notice"));
    }
    // Asked apart from the branch above, so the button can follow a grid as well as the notice.
    if (capture_view::can_offer_table_recognition(view)) {
        body = std::move(body).child(ocr_panel_clickable(
            events,
            ocr_panel_secondary_button(palette, "ocr-table-force", ocr_panel_text("用模型识别表格", "Recognize table with model"))
                .margin({8, 6, 0, 6}),
            capture_view::OcrPanelRecognize{true}));
    }
    return body;
}

ui::Element ocr_table_block(const capture_view::CaptureView& view, float panel_width, const theme::ThemePalette& palette,
                            const OcrPanelEvents& events) {
    // The caller must have made sure that there is a current table, since the pointer is used
    // untested; ocr_table_view tests the same call and shows a notice instead.
    const auto& table = *capture_view::current_capture_ocr_table(view);
    // Chinese has a word after the second number and English has none, which is why the last
    // fragment is empty there: "Table · 3 × 4".
    const std::string caption = ocr_panel_text("表格 · ", "Table · ") + std::to_string(edge_count(table.grid.row_edges)) +
                                ocr_panel_text(" 行 × ", " × ") + std::to_string(edge_count(table.grid.column_edges)) +
                                ocr_panel_text(" 列", "");
    return ui::div()
        .id_as("ocr-table-block")
        .shrink(0)
        .flex_col()
        .gap(4)
        .padding(ui::Edges::xy(0, 4))
        .child(ui::div().padding(ui::Edges::xy(8, 0)).font_size(11.5F).text_color(ui::rgb(palette.text_muted)).child(ui::text(caption)))
        .child(ocr_table_grid_view(table.grid, ocr_table_grid_width(panel_width), true, view.recognised.ocr()->selected_cell, palette, events));
}

}  // namespace brivanta::capture_window
