/*
 * Builds what the pin draws for retrying one recognised line: a start button while text is
 * selected, or the candidate popup while a current retry has it open. pin_local_retry_overlays
 * works out the displayed image rectangle in logical pixels, and start_button and candidate_popup
 * place themselves in it. What a click acts on is captured when the element is built, and its
 * handler passes that capture on to the intent or candidate functions. Handlers hold the view
 * weakly and do nothing once it is gone. The wheel handlers also mark the retry, so the turn is
 * not used for zooming.
 */
#include "pin_window/pin_local_retry_view.hpp"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "ocr/retry/line_retry_texts.hpp"
#include "pin_window/pin_candidate_text.hpp"
#include "pin_window/pin_find_bar_view.hpp"
#include "pin_window/pin_image_transform.hpp"
#include "pin_window/pin_ocr_local_retry.hpp"
#include "pin_window/pin_retry_intent.hpp"
#include "pin_window/pin_corner_card.hpp"
#include "pin_window/pin_view.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/theme.hpp"

namespace brivanta::pin_window {

namespace {

// Picks one of the two texts by the UI language and returns an owned string, which an element can
// keep after this call.
std::string text_of(std::string_view zh, std::string_view en) { return std::string(settings::pick_ui_text(zh, en)); }
std::string text_of(const core::BilingualText& text) { return settings::pick_ui_text_pair(text); }

// The displayed image in logical window pixels. Width and height are at least 1 when made by
// displayed_image, so the layout sums below never start from an empty rectangle.
struct ImageRect {
    float x = 0, y = 0, w = 1, h = 1;
};

// Origin and scale come in device pixels, so each is divided by the window's scale factor. An
// image 800 pixels wide drawn at scale 1.5 in a window with factor 2 is 800 * 1.5 / 2 = 600
// logical pixels wide.
ImageRect displayed_image(const PinImageTransform& t) {
    const float s = t.scale_factor;
    return {static_cast<float>(t.origin_x() / s), static_cast<float>(t.origin_y() / s),
            std::max(1.0F, static_cast<float>(t.image_width * t.scale() / s)),
            std::max(1.0F, static_cast<float>(t.image_height * t.scale() / s))};
}

// Presses inside never reach the image (no drag, no new selection).
ui::Element swallow_press(ui::Element element) {
    // Stopping the event at this element keeps the press from reaching handlers further along its
    // path.
    return std::move(element).on(ui::EventType::mouse_down, [](const ui::InputEvent&, ui::EventContext& cx) { cx.stop_propagation(); });
}


using PinCommand = std::function<void(PinView&, ui::Window&)>;

// A wheel turn over the retry's elements stays there: the pin must not zoom under them.
void take_wheel(PinView& view) {
    // The flag lives on the retry itself, so without a retry there is nothing to mark and the call
    // does nothing.
    if (auto* retry = view.ocr().panels().retry()) retry->wheel_taken = true;
}

// One button of the popup's bottom row. The command gets the live view and the window at click
// time, so it must carry whatever it needs from the moment of drawing in its own captures.
ui::Element popup_button(const theme::ThemePalette& p, std::weak_ptr<PinView> weak, std::string id, std::string label, bool enabled,
                         PinCommand command) {
    auto button = ui::div()
                      .id_as(std::move(id))
                      .padding(ui::Edges::xy(8, 4))
                      .rounded(ui::Corners::all(4))
                      .font_size(12)
                      .text_color(ui::rgb(enabled ? p.text_primary : p.text_muted))
                      .child(ui::text(std::move(label)).no_wrap());
    // A disabled button has the muted colour and no click handler, hover or hand cursor; its
    // command is dropped here, so an empty one is allowed.
    if (!enabled) return button;
    return std::move(button)
        .cursor(ui::CursorKind::pointing_hand)
        .hover_bg(ui::rgb(p.hover))
        .on_click([weak, command = std::move(command)](const ui::MouseUpEvent&, ui::EventContext& cx) {
            // The click ends here before the command runs, so handlers further along do not see it
            // as well.
            cx.stop_propagation();
            if (auto live = weak.lock()) command(*live, cx.window());
        });
}

// Gives no button without a retry state, without a selection or for an empty one (start equal to
// end). It also gives none while a current popup is open, because the popup then offers its own
// retry button.
std::optional<ui::Element> start_button(PinView& view, const ImageRect& r, const theme::ThemePalette& p,
                                        bool find_bar_below) {
    const auto& ocr = view.ocr();
    const auto* retry = ocr.panels().retry();
    const auto& selection = ocr.text().range();
    if (!retry || !selection || selection->start >= selection->end || (retry->popup_open && pin_local_retry_is_current(view))) {
        return std::nullopt;
    }
    // The snapshot decides the whole look: with one the button can be clicked, without one it is
    // muted and the tooltip says why.
    const auto snapshot = pin_start_intent_snapshot(view);
    // A stored plan explains the refusal only if it was made for exactly this selection and
    // failed. With a plan for 10 to 20 and a selection of 10 to 25 the general text is shown. The
    // test also guarantees that outcome holds an error when the tooltip reads it.
    const bool cached_refusal =
        retry->plan && retry->plan->range.start == selection->start && retry->plan->range.end == selection->end && !retry->plan->outcome;
    const std::string tooltip =
        snapshot         ? text_of("独立重识别候选，原文与标记保留", "Retry as a candidate; keep original text and marks")
        : cached_refusal ? text_of(ocr::local_retry_message(static_cast<std::uint8_t>(retry->plan->outcome.error())))
                         : text_of("无法单独定位这一行，请重新识别后再试", "Can't locate this line on its own; recognize again and retry");
    const std::weak_ptr<PinView> weak = view.weak_from_this();
    // The offsets 106 and 36 keep the button near the bottom right corner: in a 400 by 300 image
    // at the origin it starts at 294, 264. In an image smaller than that the offset stops at 0, so
    // the button begins at the image's edge and not outside it.
    auto button = ui::div()
                      .id_as("pin-local-start")
                      .absolute()
                      .left(r.x + std::max(r.w - 106, 0.0F))
                      // Clear of a find bar along the bottom edge.
                      .top(find_bar_below ? r.y + 8 : r.y + std::max(r.h - 36, 0.0F))
                      .max_w(ui::Length::px(r.w))
                      .padding(ui::Edges::xy(8, 4))
                      .rounded(ui::Corners::all(6))
                      .bg(ui::rgb(p.surface))
                      .border(ui::Edges::all(1))
                      .border_color(ui::rgb(p.border))
                      .font_size(11)
                      .text_color(ui::rgb(snapshot ? p.text_primary : p.text_muted))
                      .child(ui::text(text_of("重识别此行", "Retry this line")).no_wrap())
                      .tooltip_text(tooltip)
                      .on(ui::EventType::scroll_wheel, [weak](const ui::InputEvent&, ui::EventContext& cx) {
                          // A wheel turn over the button withdraws a recorded intent as well as
                          // keeping the turn from the pin. The retry is looked up again, since it
                          // may have gone after the button was drawn.
                          auto live = weak.lock();
                          if (!live || !live->ocr().panels().retry()) return;
                          clear_pin_retry_intent(*live->ocr().panels().retry());
                          take_wheel(*live);
                          cx.window().refresh();
                      });
    button = swallow_press(std::move(button));
    // The muted button still swallows presses and wheel turns; it only lacks the click.
    if (!snapshot) return button;
    // The click records the snapshot taken when the button was drawn, not one taken at click time.
    return std::move(button)
        .cursor(ui::CursorKind::pointing_hand)
        .hover_bg(ui::rgb(p.hover))
        .on_click([weak, snapshot = *snapshot](const ui::MouseUpEvent&, ui::EventContext& cx) {
            cx.stop_propagation();
            if (auto live = weak.lock()) record_pin_retry_intent(*live, cx.window(), snapshot);
        });
}

// Retry with a candidate is held to the next frame; without one it records a start for the
// pending request's line, or shows why nothing can start.
PinCommand retry_command(const PinView& view) {
    // The three cases are tried in this order, and the last needs no condition, so the result is
    // never an empty command. That is why the popup can draw its retry button as enabled without
    // asking.
    if (const auto payload = pin_candidate_payload(view)) {
        return [payload = *payload](PinView& live, ui::Window& w) { press_pin_candidate_action(live, w, PinCandidateAction::Retry, payload); };
    }
    if (const auto snapshot = pin_pending_intent_snapshot(view)) {
        return [snapshot = *snapshot](PinView& live, ui::Window& w) { record_pin_retry_intent(live, w, snapshot); };
    }
    return [refusal = pin_retry_refusal_snapshot(view)](PinView& live, ui::Window& w) { show_pin_retry_refusal(live, w, refusal); };
}

// Needs an existing retry, which is dereferenced without a test; pin_local_retry_overlays checks
// it first.
ui::Element candidate_popup(PinView& view, const ImageRect& r, const theme::ThemePalette& p, bool find_bar_at_top) {
    const auto& retry = *view.ocr().panels().retry();
    const auto place = place_candidate_popup(r.x, r.y, r.w, r.h, find_bar_at_top);
    const std::weak_ptr<PinView> weak = view.weak_from_this();
    auto popup = pin_corner_card("pin-local-candidate", p, 8, 4, {place.left, place.top, std::nullopt})
                     .w(ui::Length::px(place.width))
                     .max_h(ui::Length::px(place.max_height))
                     .overflow_y_scroll()
                     .font_size(12)
                     .text_color(ui::rgb(p.text_primary))
                     .on(ui::EventType::scroll_wheel,
                         [weak](const ui::InputEvent&, ui::EventContext& cx) {
                             // take_wheel looks up the retry again after the reset, so this order
                             // holds even if the reset removes it.
                             auto live = weak.lock();
                             if (!live) return;
                             reset_pin_candidate_view(*live, cx.window());
                             take_wheel(*live);
                         })
                     .child(ui::text(text_of(retry.title)));
    // The card's padding is 8 px a side.
    if (retry.candidate) popup = std::move(popup).child(pin_candidate_text_element(view, std::max(place.width - 16, 1.0F), p));
    // Stays empty when there is no candidate payload, which draws the copy button disabled.
    PinCommand copy;
    if (const auto payload = pin_candidate_payload(view)) {
        copy = [payload = *payload](PinView& live, ui::Window& w) { press_pin_candidate_action(live, w, PinCandidateAction::Copy, payload); };
    }
    // Read before the call below, because that call moves from copy and the order in which its
    // arguments are evaluated is not fixed. Testing copy inside the call could see it already
    // emptied.
    const bool can_copy = static_cast<bool>(copy);
    popup = std::move(popup)
                .child(ui::text(text_of(retry.status)).font_size(11).text_color(ui::rgb(p.text_muted)))
                .child(ui::div()
                           .flex_row()
                           .flex_wrap()
                           .gap(4)
                           .child(popup_button(p, weak, "pin-local-copy", text_of("复制候选", "Copy candidate"), can_copy, std::move(copy)))
                           .child(popup_button(p, weak, "pin-local-retry", text_of("重试此行", "Retry line"), true, retry_command(view)))
                           .child(popup_button(p, weak, "pin-local-discard", text_of("丢弃候选", "Discard"), true,
                                               &discard_pin_candidate_from_popup)));
    return popup;
}

}  // namespace

// For a 400 by 300 image at the origin without a find bar: width min(384, 320) = 320, left 400 -
// 320 - 8 = 72, top max(4, 70) = 70, height limit 300 - 70 - 4 = 226.
CandidatePopupPlace place_candidate_popup(float x, float y, float w, float h, bool find_bar_shown) {
    const float width = std::min(std::max(w - 16, 1.0F), 320.0F);
    const float left = x + std::max(w - width - 8, 0.0F);
    const float t = find_bar_shown ? 48.0F : 4.0F;
    // The inner minimum keeps the top inside a very low image: with a height of 20 and the find
    // bar shown, 48 becomes 19. The height limit below would then be -3 and is raised to 1.
    const float top = std::max(y + std::min(t, std::max(h - 1, 0.0F)), y + h - 230);
    return {left, top, width, std::max(y + h - top - 4, 1.0F)};
}

// Returns an empty list without a frame, with the recognised text off, or while the sensitive
// review is open. Otherwise it holds at most one element, because start_button declines under the
// same condition that adds the popup.
std::vector<ui::Element> pin_local_retry_overlays(PinView& view, ui::Window& window) {
    std::vector<ui::Element> overlays;
    if (!view.current_frame() || !view.ocr().text().on() || view.ocr().panels().sensitive()) return overlays;
    const ImageRect r = displayed_image(pin_image_transform(view, window));
    const auto& p = theme::theme_palette(view.app());
    const bool find_bar_at_top = pin_find_bar_at_top(view, window);
    // An open bar that is not at the top is taken to be at the bottom, where the start button
    // would sit; the button then moves to the top of the image.
    const bool find_bar_below = view.ocr().panels().find() && !find_bar_at_top;
    if (auto button = start_button(view, r, p, find_bar_below)) overlays.push_back(std::move(*button));
    if (view.ocr().panels().retry() && view.ocr().panels().retry()->popup_open && pin_local_retry_is_current(view)) {
        overlays.push_back(candidate_popup(view, r, p, find_bar_at_top));
    }
    return overlays;
}

}  // namespace brivanta::pin_window
