#pragma once

#include <functional>
#include <optional>

#include "capture_view/capture_view.hpp"
#include "capture_view/state/ocr_line_retry.hpp"
#include "capture_window/ocr_panel.hpp"
#include "core/geometry.hpp"
#include "toolbar/theme.hpp"
#include "ui/element.hpp"
#include "ui/window.hpp"

// The popup of a line read again: docked into the result panel's body (or, without a panel, in
// the bottom-right corner of the screen's area), its header says which line and that the original
// stays, then the candidate text, the status line and the buttons Copy candidate, Retry line and
// Discard. Rebuilt every frame from the view's retry session; sizes are window points.
namespace brivanta::capture_window {

// Where the card stands: docked into a panel, its bottom `bottom_inset` above the window's bottom
// edge and at most `max_height` high, with a shadow; in the corner, its top at `top`.
struct CandidateCardPlacement {
    float left = 0;
    std::optional<float> top, bottom_inset, max_height;
    float width = 1;
    bool shadow = false;
    friend bool operator==(const CandidateCardPlacement&, const CandidateCardPlacement&) = default;
};
// In the panel P: left P.x + 8, width P.width − 16, its bottom 58 above the panel's bottom, at most
// P.height − 52 high (each at least 1).
CandidateCardPlacement docked_candidate_card(const core::RectF& panel, float viewport_height);
// In the bottom-right corner of the area A: at most 360 wide and 8 from A's right edge, its top 230
// above A's bottom (at least 8 below A's top); never wider than A less 16, never below 1.
CandidateCardPlacement corner_candidate_card(const core::RectF& area);

// What the candidate text (`request`) hands on: a left press on it (window points), the wheel
// over it (points, positive shows what lies above), and every paint with the layout it was drawn
// with.
struct CandidateTextEvents {
    std::function<void(const void* request, core::PointF)> press;
    std::function<void(const void* request, float)> wheel;
    std::function<void(const void* request, capture_view::CandidateLayout layout, ui::Window& window)> painted;
};

// None unless a session shows its popup over the current result.
std::optional<ui::Element> render_local_candidate_popup(const capture_view::CaptureView& view,
                                                        const CandidateCardPlacement& place, ui::Window& window,
                                                        const theme::ThemePalette& palette, const OcrPanelEvents& events,
                                                        const CandidateTextEvents& text_events);

}  // namespace brivanta::capture_window
