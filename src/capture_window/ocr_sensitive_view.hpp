#pragma once

#include <optional>

#include "capture_view/capture_view.hpp"
#include "capture_window/ocr_panel.hpp"
#include "toolbar/theme.hpp"
#include "ui/element.hpp"

// The sensitive-text review in the recognition panel's body: its title and key hint, one row per
// finding with its tick, the count of ticked findings and the mosaic, blur and cancel buttons.
namespace brivanta::capture_window {

std::optional<ui::Element> render_ocr_sensitive_review(const capture_view::CaptureView& view,
                                                       const theme::ThemePalette& palette, const OcrPanelEvents& events);

}  // namespace brivanta::capture_window
