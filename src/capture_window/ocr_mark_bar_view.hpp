#pragma once

#include <optional>
#include <span>

#include "capture_view/capture_view.hpp"
#include "capture_window/ocr_panel.hpp"
#include "core/geometry.hpp"
#include "toolbar/theme.hpp"
#include "ui/element.hpp"

// The small tool bar beside the text selected on the capture window's text layer: copy and
// translate the selection, mark it (highlight, underline, wavy line, strikethrough) and choose
// the mark colour. It floats next to the selection, clear of the result panel and the toolbar;
// without room it is not shown (the layer's keys still work).
namespace brivanta::capture_window {

inline constexpr float kOcrMarkBarWidth = 318;
inline constexpr float kOcrMarkBarHeight = 38;

// The bar's top-left corner (window points): none without a selection, during a drag, or
// without room.
std::optional<core::PointF> place_ocr_mark_bar(const capture_view::CaptureView& view,
                                               std::span<const core::RectF> obstacles);

std::optional<ui::Element> render_ocr_mark_bar(const capture_view::CaptureView& view,
                                               std::span<const core::RectF> obstacles,
                                               const theme::ThemePalette& palette, const OcrPanelEvents& events);

}  // namespace brivanta::capture_window
