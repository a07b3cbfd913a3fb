#include "capture_window/ocr_local_candidate_view.hpp"

#include <algorithm>
#include <string>

#include "capture_view/recognition/capture_recognition.hpp"
#include "capture_view/recognition/capture_ocr_local_retry.hpp"
#include "capture_window/ocr_panel_controls.hpp"
#include "ocr/retry/local_candidate_rules.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::capture_window {

namespace {

using capture_view::OcrCandidateHit;
using capture_view::OcrPanelCandidate;

struct CandidateButton {
    std::string_view id;
    std::string_view zh, en;
    OcrCandidateHit hit;
};
constexpr CandidateButton kButtons[] = {
    {"ocr-local-copy", "复制候选", "Copy candidate", OcrCandidateHit::Copy},
    {"ocr-local-retry", "重试此行", "Retry line", OcrCandidateHit::Retry},
    {"ocr-local-discard", "丢弃候选", "Discard", OcrCandidateHit::Discard},
};

ui::Element button(const CandidateButton& b, bool enabled, const void* request, const theme::ThemePalette& p,
                   const OcrPanelEvents& events) {
    auto element = ui::div()
                       .id_as(std::string(b.id))
                       .padding({4, 8, 4, 8})
                       .rounded(ui::Corners::all(4))
                       .text_color(ui::rgb(enabled ? p.text_primary : p.text_muted))
                       .child(ui::text(ocr_panel_text(b.zh, b.en)).no_wrap());
    // A disabled button has no listeners and no hover.
    if (!enabled) return element;
    element = std::move(element).cursor(ui::CursorKind::pointing_hand).hover_bg(ui::rgb(p.hover));
    return ocr_panel_anchored(events, ocr_panel_clickable(events, std::move(element), OcrPanelCandidate{b.hit, request}),
                              b.id);
}

// The candidate with its selected part behind the selection's highlight.
ui::Element candidate_text(const capture_view::LineCandidate& candidate, const theme::ThemePalette& p,
                           const OcrPanelEvents& events) {
    const std::string_view text = candidate.candidate_text;
    auto body = ui::div().flex_row().flex_wrap();
    const auto highlight = ocr::candidate_selection_highlight(candidate.start, candidate.end);
    if (!highlight || highlight->end > text.size()) {
        body = std::move(body).child(ui::text(std::string(text)).no_wrap(false));
    } else {
        const auto piece = [&](std::size_t from, std::size_t to) { return std::string(text.substr(from, to - from)); };
        if (highlight->start > 0) body = std::move(body).child(ui::text(piece(0, highlight->start)).no_wrap(false));
        body = std::move(body).child(ui::div()
                                         .bg(ui::rgba((highlight->rgb << 8) | highlight->alpha))
                                         .child(ui::text(piece(highlight->start, highlight->end)).no_wrap(false)));
        if (highlight->end < text.size())
            body = std::move(body).child(ui::text(piece(highlight->end, text.size())).no_wrap(false));
    }
    // A press on the text gives the popup the keyboard: Ctrl+C, Ctrl+A and the arrows act on the
    // candidate.
    return ocr_panel_clickable(events,
                               ui::div()
                                   .id_as("ocr-local-candidate-text")
                                   .w(ui::Length::full())
                                   .max_h(ui::Length::px(120))
                                   .overflow_y_scroll()
                                   .cursor(ui::CursorKind::ibeam)
                                   .padding({4, 0, 4, 0})
                                   .text_color(ui::rgb(p.text_primary))
                                   .child(std::move(body)),
                               OcrPanelCandidate{OcrCandidateHit::FocusText, candidate.request.get()});
}

}  // namespace

CandidateCardPlacement docked_candidate_card(const core::RectF& panel, float viewport_height) {
    return {panel.x + 8, std::max(0.0F, viewport_height - (panel.y + panel.height - 52) + 6),
            std::max(panel.width - 16, 1.0F), std::max(panel.height - 52, 1.0F)};
}

std::optional<ui::Element> render_local_candidate_popup(const capture_view::CaptureView& view, const core::RectF& panel,
                                                        float viewport_height, const theme::ThemePalette& p,
                                                        const OcrPanelEvents& events) {
    if (!view.recognised.ocr() || !view.recognised.ocr()->retry || !view.recognised.ocr()->retry->shown() ||
        !capture_view::local_retry_session_is_current(view) || capture_view::running_recognition(view))
        return std::nullopt;
    const auto& retry = *view.recognised.ocr()->retry;
    const auto place = docked_candidate_card(panel, viewport_height);
    const void* request = retry.candidate() ? retry.candidate()->request.get() : nullptr;
    auto buttons = ui::div().flex_row().flex_wrap().gap(4);
    for (const auto& b : kButtons) {
        buttons = std::move(buttons).child(button(b, b.hit != OcrCandidateHit::Copy || retry.candidate(), request, p, events));
    }
    const auto swallow = [pressed = events.pressed](const ui::InputEvent&, ui::EventContext& context) {
        if (pressed) pressed();
        context.stop_propagation();
    };
    auto card = ui::div()
                    .id_as("ocr-local-candidate")
                    .absolute()
                    .left(place.left)
                    .bottom(place.bottom_inset)
                    .w(ui::Length::px(place.width))
                    .max_h(ui::Length::px(place.max_height))
                    .flex_col()
                    .gap(4)
                    .p(8)
                    .rounded(ui::Corners::all(kOcrPanelRadius))
                    .bg(ui::rgb(p.surface))
                    .border(ui::Edges::all(1))
                    .border_color(ui::rgb(retry.focused() ? p.accent : p.border))
                    .shadow({ui::rgba(0x0000001A), {0, 10}, 15, -3})
                    .shadow({ui::rgba(0x0000001A), {0, 4}, 6, -4})
                    .text_color(ui::rgb(p.text_primary))
                    .font_size(12)
                    .cursor(ui::CursorKind::arrow)
                    .on(ui::EventType::mouse_down, swallow)
                    .child(ui::text(settings::pick_ui_text_pair(retry.title())).font_weight(ui::FontWeight::semibold).no_wrap(false));
    if (retry.candidate()) card = std::move(card).child(candidate_text(*retry.candidate(), p, events));
    return std::move(card)
        .child(ui::text(settings::pick_ui_text_pair(retry.status())).font_size(11).text_color(ui::rgb(p.text_muted)).no_wrap(false))
        .child(std::move(buttons));
}

}  // namespace brivanta::capture_window
