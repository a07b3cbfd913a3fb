#pragma once

#include <optional>

#include "capture_view/capture_view.hpp"
#include "capture_window/ocr_panel.hpp"
#include "toolbar/theme.hpp"
#include "ui/element.hpp"

// The find bar at the top of the recognition panel's middle area while find is open: the query
// field, the counter, the buttons and the mark-kind menu, and the message line. Rebuilt every
// frame from the view's find state.
namespace brivanta::capture_window {

std::optional<ui::Element> render_ocr_find_bar(const capture_view::CaptureView& view, float width,
                                               const theme::ThemePalette& palette, const OcrPanelEvents& events);

}  // namespace brivanta::capture_window
