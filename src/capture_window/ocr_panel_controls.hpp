#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "capture_window/ocr_panel.hpp"
#include "toolbar/theme.hpp"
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
// A muted note on a tinted card.
ui::Element ocr_panel_notice(const theme::ThemePalette& palette, std::string text);
// An outlined button the width of the body.
ui::Element ocr_panel_secondary_button(const theme::ThemePalette& palette, std::string id, std::string label);
// "正在翻译…" while a translation runs.
ui::Element ocr_translating_line(const theme::ThemePalette& palette);
// Ten rounded bars where a text is still to come.
ui::Element ocr_panel_skeleton(const theme::ThemePalette& palette);
// Registers where the element was painted under `id`, for whoever places by it. The registry keeps
// the id's characters: it must be a literal.
ui::Element ocr_panel_anchored(const OcrPanelEvents& events, ui::Element element, std::string_view id);

}  // namespace brivanta::capture_window
