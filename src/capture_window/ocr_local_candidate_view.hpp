#pragma once

#include <optional>

#include "capture_view/capture_view.hpp"
#include "capture_window/ocr_panel.hpp"
#include "core/geometry.hpp"
#include "toolbar/theme.hpp"
#include "ui/element.hpp"

// The popup of a line read again: docked into the result panel's body, its header says which line
// and that the original stays, then the candidate text, the status line and the buttons Copy
// candidate, Retry line and Discard. Rebuilt every frame from the view's retry session; sizes are
// window points.
namespace brivanta::capture_window {

// The card's place in the panel P: left P.x + 8, width P.width − 16, its bottom 58 above the
// panel's bottom, at most P.height − 52 high (each at least 1).
struct CandidateCardPlacement {
    float left = 0, bottom_inset = 0, width = 1, max_height = 1;
    friend bool operator==(const CandidateCardPlacement&, const CandidateCardPlacement&) = default;
};
CandidateCardPlacement docked_candidate_card(const core::RectF& panel, float viewport_height);

// None unless a session shows its popup over the current result.
std::optional<ui::Element> render_local_candidate_popup(const capture_view::CaptureView& view, const core::RectF& panel,
                                                        float viewport_height, const theme::ThemePalette& palette,
                                                        const OcrPanelEvents& events);

}  // namespace brivanta::capture_window
