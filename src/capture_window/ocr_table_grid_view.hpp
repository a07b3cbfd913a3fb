#pragma once

#include <optional>
#include <string>

#include "capture_view/capture_view.hpp"
#include "capture_window/ocr_panel.hpp"
#include "ocr/table/grid.hpp"
#include "toolbar/theme.hpp"
#include "ui/element.hpp"

// The recognised table in the result panel: its grid drawn to the recognised column widths, the
// Table view with its caption or notice, and the table block the Paragraphs view puts in the
// table's place.
namespace brivanta::capture_window {

inline constexpr float kOcrTableRowHeight = 30;

// The grid `width` points wide (inside its border), rows of 30 points; each cell placed by the
// column edges as fractions of the grid's span. The cells of a `pickable` grid take presses; the
// picked one is `selected`.
ui::Element ocr_table_grid_view(const ocr::TableGrid& grid, float width, bool pickable, std::optional<std::size_t> selected,
                                const theme::ThemePalette& palette, const OcrPanelEvents& events);

// The width a grid gets in a panel body `panel_width` points wide.
float ocr_table_grid_width(float panel_width);

// The caption under the Table view's grid: size, source and whether it lies inside the text or was
// asked for by hand.
std::string ocr_table_caption(const ocr::TableGrid& grid, bool inside_text, bool manual);

// The Table view's body: the grid and its caption, or a notice; then the model button when offered.
ui::Element ocr_table_view(const capture_view::CaptureView& view, float panel_width, const theme::ThemePalette& palette,
                           const OcrPanelEvents& events);

// The block the Paragraphs view shows before the first paragraph the table covers.
ui::Element ocr_table_block(const capture_view::CaptureView& view, float panel_width, const theme::ThemePalette& palette,
                            const OcrPanelEvents& events);

}  // namespace brivanta::capture_window
