#include "pin_window/pin_local_retry_view.hpp"

#include <algorithm>
#include <memory>
#include <string>

#include "ocr/retry/local_line_plan.hpp"
#include "ocr/retry/line_retry_texts.hpp"
#include "ocr/retry/local_candidate_rules.hpp"
#include "pin_window/pin_candidate_keys.hpp"
#include "pin_window/pin_image_transform.hpp"
#include "pin_window/pin_ocr_local_retry.hpp"
#include "pin_window/pin_recognition.hpp"
#include "pin_window/pin_corner_card.hpp"
#include "pin_window/pin_view.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/theme.hpp"

namespace brivanta::pin_window {

namespace {

std::string text_of(std::string_view zh, std::string_view en) { return std::string(settings::pick_ui_text(zh, en)); }
std::string text_of(const core::BilingualText& text) { return settings::pick_ui_text_pair(text); }

struct ImageRect {
    float x = 0, y = 0, w = 1, h = 1;
};

ImageRect displayed_image(const PinImageTransform& t) {
    const float s = t.scale_factor;
    return {static_cast<float>(t.origin_x() / s), static_cast<float>(t.origin_y() / s),
            std::max(1.0F, static_cast<float>(t.image_width * t.scale() / s)),
            std::max(1.0F, static_cast<float>(t.image_height * t.scale() / s))};
}

// Presses inside never reach the image (no drag, no new selection).
ui::Element swallow_press(ui::Element element) {
    return std::move(element).on(ui::EventType::mouse_down, [](const ui::InputEvent&, ui::EventContext& cx) { cx.stop_propagation(); });
}

using PinCommand = void (*)(PinView&, ui::Window&);

ui::Element popup_button(const theme::ThemePalette& p, std::weak_ptr<PinView> weak, std::string id, std::string label, bool enabled,
                         PinCommand command) {
    auto button = ui::div()
                      .id_as(std::move(id))
                      .padding(ui::Edges::xy(8, 4))
                      .rounded(ui::Corners::all(4))
                      .font_size(12)
                      .text_color(ui::rgb(enabled ? p.text_primary : p.text_muted))
                      .child(ui::text(std::move(label)).no_wrap());
    if (!enabled) return button;
    return std::move(button)
        .cursor(ui::CursorKind::pointing_hand)
        .hover_bg(ui::rgb(p.hover))
        .on_click([weak, command](const ui::MouseUpEvent&, ui::EventContext& cx) {
            cx.stop_propagation();
            if (auto live = weak.lock()) command(*live, cx.window());
        });
}

void discard_command(PinView& view, ui::Window& window) {
    discard_pin_local_candidate(view);
    window.refresh();
}

std::optional<ui::Element> start_button(PinView& view, const ImageRect& r, const theme::ThemePalette& p) {
    const auto& ocr = view.ocr();
    const PinOcrResult* installed = ocr.current_result(pin_ocr_content_signature(view));
    if (!installed || installed->source != PinOcrSource::local_text || !installed->layer || !ocr.text().on() || ocr.panels().sensitive() ||
        !ocr.text().range() || ocr.text().range()->start >= ocr.text().range()->end || (ocr.panels().retry() && ocr.panels().retry()->popup_open) ||
        !ocr::ocr_result_within_budgets(*installed->result)) {
        return std::nullopt;
    }
    const auto& frame = *view.current_frame();
    const auto range = *ocr.text().range();
    const auto plan =
        ocr::plan_local_line_retry(*installed->result, range.start, range.end, {0, 0, frame.width, frame.height}, 4);
    const std::string tooltip = plan ? text_of("独立重识别候选，原文与标记保留", "Retry as a candidate; keep original text and marks")
                                     : text_of(ocr::local_retry_message(static_cast<std::uint8_t>(plan.error())));
    auto button = ui::div()
                      .id_as("pin-local-start")
                      .absolute()
                      .left(r.x + std::max(r.w - 106, 0.0F))
                      .top(r.y + std::max(r.h - 36, 0.0F))
                      .max_w(ui::Length::px(r.w))
                      .padding(ui::Edges::xy(8, 4))
                      .rounded(ui::Corners::all(6))
                      .bg(ui::rgb(p.surface))
                      .border(ui::Edges::all(1))
                      .border_color(ui::rgb(p.border))
                      .font_size(11)
                      .text_color(ui::rgb(plan ? p.text_primary : p.text_muted))
                      .child(ui::text(text_of("重识别此行", "Retry this line")).no_wrap())
                      .tooltip_text(tooltip);
    button = swallow_press(std::move(button));
    if (!plan) return button;
    return std::move(button)
        .cursor(ui::CursorKind::pointing_hand)
        .hover_bg(ui::rgb(p.hover))
        .on_click([weak = view.weak_from_this(), range](const ui::MouseUpEvent&, ui::EventContext& cx) {
            cx.stop_propagation();
            if (auto live = weak.lock()) record_pin_retry_intent(*live, cx.window(), range);
        });
}

// The candidate with its selected part behind the selection's highlight; a press gives it the
// keyboard.
ui::Element candidate_text(std::weak_ptr<PinView> weak, const PinRetryCandidate& candidate, bool focused,
                           const theme::ThemePalette& p) {
    const std::string_view text = candidate.text;
    auto body = ui::div().flex_row().flex_wrap();
    const auto highlight = ocr::candidate_selection_highlight(candidate.start, candidate.end);
    const auto piece = [&](std::size_t from, std::size_t to) {
        return ui::text(std::string(text.substr(from, to - from))).no_wrap(false);
    };
    if (!highlight || highlight->end > text.size()) {
        body = std::move(body).child(piece(0, text.size()));
    } else {
        if (highlight->start > 0) body = std::move(body).child(piece(0, highlight->start));
        body = std::move(body).child(
            ui::div().bg(ui::rgba((highlight->rgb << 8) | highlight->alpha)).child(piece(highlight->start, highlight->end)));
        if (highlight->end < text.size()) body = std::move(body).child(piece(highlight->end, text.size()));
    }
    return ui::div()
        .id_as("pin-local-candidate-text")
        .w(ui::Length::full())
        .max_h(ui::Length::px(120))
        .overflow_y_scroll()
        .cursor(ui::CursorKind::ibeam)
        .border(ui::Edges::all(1))
        .border_color(ui::rgb(focused ? p.accent : p.surface))
        .child(std::move(body))
        .on(ui::EventType::mouse_down, [weak](const ui::InputEvent&, ui::EventContext& cx) {
            cx.stop_propagation();
            if (auto live = weak.lock()) {
                focus_pin_candidate(*live, true);
                cx.window().refresh();
            }
        });
}

ui::Element candidate_popup(PinView& view, const ImageRect& r, const theme::ThemePalette& p) {
    const auto& retry = *view.ocr().panels().retry();
    const auto place = place_candidate_popup(r.x, r.y, r.w, r.h, view.ocr().panels().find() != nullptr);
    const std::weak_ptr<PinView> weak = view.weak_from_this();
    auto popup = pin_corner_card("pin-local-candidate", p, 8, 4, {place.left, place.top})
                     .w(ui::Length::px(place.width))
                     .max_h(ui::Length::px(place.max_height))
                     .overflow_y_scroll()
                     .font_size(12)
                     .text_color(ui::rgb(p.text_primary))
                     .child(ui::text(text_of(retry.title)));
    if (retry.candidate) popup = std::move(popup).child(candidate_text(weak, *retry.candidate, retry.candidate_focused, p));
    popup = std::move(popup)
                .child(ui::text(text_of(retry.status)).font_size(11).text_color(ui::rgb(p.text_muted)))
                .child(ui::div()
                           .flex_row()
                           .flex_wrap()
                           .gap(4)
                           .child(popup_button(p, weak, "pin-local-copy", text_of("复制候选", "Copy candidate"), retry.candidate.has_value(),
                                               &copy_pin_candidate))
                           .child(popup_button(p, weak, "pin-local-retry", text_of("重试此行", "Retry line"), true, &retry_pin_candidate_line))
                           .child(popup_button(p, weak, "pin-local-discard", text_of("丢弃候选", "Discard"), true, &discard_command)));
    return popup;
}

}  // namespace

CandidatePopupPlace place_candidate_popup(float x, float y, float w, float h, bool find_bar_shown) {
    const float width = std::min(std::max(w - 16, 1.0F), 320.0F);
    const float left = x + std::max(w - width - 8, 0.0F);
    const float t = find_bar_shown ? 48.0F : 4.0F;
    const float top = std::max(y + std::min(t, std::max(h - 1, 0.0F)), y + h - 230);
    return {left, top, width, std::max(y + h - top - 4, 1.0F)};
}

std::vector<ui::Element> pin_local_retry_overlays(PinView& view, ui::Window& window) {
    std::vector<ui::Element> overlays;
    sync_pin_local_retry(view, window);
    if (!view.current_frame() || !view.ocr().text().on() || view.ocr().panels().sensitive()) return overlays;
    const ImageRect r = displayed_image(pin_image_transform(view, window));
    const auto& p = theme::theme_palette(view.app());
    if (auto button = start_button(view, r, p)) overlays.push_back(std::move(*button));
    if (view.ocr().panels().retry() && view.ocr().panels().retry()->popup_open && pin_local_retry_is_current(view)) {
        overlays.push_back(candidate_popup(view, r, p));
    }
    return overlays;
}

}  // namespace brivanta::pin_window
