#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "capture_window/ocr_panel.hpp"
#include "ui/element.hpp"

// The pieces every part of the recognition result panel draws with: its texts in the interface
// language, its icons, and controls that act on the release of their own press.
namespace brivanta::capture_window {

inline constexpr float kOcrPanelRadius = 6;  // 0.375 rem

std::string ocr_panel_text(std::string_view zh, std::string_view en);
ui::Element ocr_panel_icon(std::string_view path, std::uint32_t rgb, float size);
// The control acts on the release of a left press it took itself (its own press listener keeps the
// press from the image under the panel).
ui::Element ocr_panel_clickable(const OcrPanelEvents& events, ui::Element element, capture_view::OcrPanelAction action);
// Registers where the element was painted under `id`, for whoever places by it. The registry keeps
// the id's characters: it must be a literal.
ui::Element ocr_panel_anchored(const OcrPanelEvents& events, ui::Element element, std::string_view id);

}  // namespace brivanta::capture_window
