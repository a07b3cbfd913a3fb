#pragma once

#include "capture_view/capture_view.hpp"
#include "capture_window/ocr_panel.hpp"
#include "toolbar/theme.hpp"
#include "ui/element.hpp"

// The result panel's Translation view: the translation of the shown content as it streams, is done
// or failed, row by row when it was made of paragraphs, or a translated table.
namespace brivanta::capture_window {

ui::Element ocr_translation_view(const capture_view::CaptureView& view, float panel_width,
                                 const theme::ThemePalette& palette, const OcrPanelEvents& events);

}  // namespace brivanta::capture_window
