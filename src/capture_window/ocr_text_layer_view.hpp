#pragma once

#include <optional>

#include "capture_view/capture_view.hpp"
#include "toolbar/theme.hpp"
#include "ui/element.hpp"

// The drawing of the in-place text layer over the captured image: the selected text, the line or
// paragraph the pointer or a panel row points at, the recognised line boxes when they are
// switched on, the current find match and the findings of an open sensitive-text review. It takes no input: the window offers pointer events to the layer model first.
namespace brivanta::capture_window {

std::optional<ui::Element> render_ocr_text_layer(const capture_view::CaptureView& view, const theme::ThemePalette& palette);

}  // namespace brivanta::capture_window
