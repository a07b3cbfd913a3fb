#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "canvas/result_panel_placement.hpp"
#include "capture_view/capture_view.hpp"
#include "capture_view/recognition/ocr_panel_actions.hpp"
#include "toolbar/popup_kind.hpp"
#include "toolbar/theme.hpp"
#include "ui/element.hpp"

// The recognition result panel beside the selection: title row, view tabs, the current view and
// the footer with the copy button. Rebuilt every frame from the view's recognition state; sizes are
// window points.
namespace brivanta::capture_window {

inline constexpr float kOcrPanelWidth = 340;
inline constexpr float kOcrPanelMinHeight = 360;

// Beside the selection inside its screen, clear of the toolbar; none without a shown result or a
// selection.
// The screen the capture shows the recognition on, in window points: where the panel and the
// popups without it are placed.
std::optional<core::RectF> ocr_popup_area(const capture_view::CaptureView& view);

std::optional<canvas::PanelPlacement> ocr_panel_bounds(const capture_view::CaptureView& view,
                                                       std::span<const core::RectF> toolbar_rects);

struct OcrPanelEvents {
    // Runs an action at once (the hover of a row).
    std::function<void(const capture_view::OcrPanelAction&)> run;
    // A press and a click on a control (element id, its action); a row's press acts at once.
    std::function<void(const std::string&, const capture_view::OcrPanelAction&, const ui::MouseDownEvent&)> press;
    std::function<void(const std::string&, const capture_view::OcrPanelAction&, const ui::MouseUpEvent&)> click;
    // A press on the panel: the view swallows the release that follows.
    std::function<void()> pressed;
    // While the full-text editor is open: the editor in the middle and the result view's buttons
    // in place of the footer.
    std::function<std::optional<ui::Element>()> editor;
    std::function<std::optional<ui::Element>()> editor_buttons;
    // Where the tabs were painted last (their ids are static), for whoever places by them.
    toolbar::SharedCentreRegistry registry;
};

// The width of a text as one line, rounded up, plus 1.
float measure_panel_text_width(std::string_view text, float size, ui::FontWeight weight);

// How the tab row fits the panel: tabs and the labelled show-source toggle, the toggle as its icon,
// or tabs that clip their labels. `label_widths` are the tabs' bold labels with room for a dot.
enum class OcrTabFit : std::uint8_t { full, icon_toggle, clipped };
OcrTabFit ocr_panel_tab_fit(std::span<const float> label_widths, float source_label_width, float panel_width);

std::optional<ui::Element> render_capture_ocr_panel(const capture_view::CaptureView& view, const core::RectF& bounds,
                                                    const theme::ThemePalette& palette, const OcrPanelEvents& events);

}  // namespace brivanta::capture_window
