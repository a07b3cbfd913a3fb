/*
 * Builds the popup card for a retried line: title, candidate text when there is one, status and
 * buttons. The caller first picks a placement, docked to the panel or in a corner, and passes it
 * to the renderer, which returns nothing unless a current retry is to be shown. The text is broken
 * into lines here, drawn from those lines, and the same lines go to the paint callback with their
 * bounds and scroll offset, so pointer hits are judged against what was drawn. Buttons and text
 * callbacks carry the address of the candidate's request to say which candidate they mean.
 */
#include "capture_window/ocr_local_candidate_view.hpp"

#include <algorithm>
#include <string>

#include "capture_view/recognition/capture_recognition.hpp"
#include "capture_view/recognition/capture_ocr_local_retry.hpp"
#include "capture_window/ocr_panel_controls.hpp"
#include "ocr/retry/local_candidate_rules.hpp"
#include "settings/ui_language.hpp"
#include "ui/text_visual_lines.hpp"

namespace brivanta::capture_window {

namespace {

using capture_view::OcrCandidateHit;
using capture_view::OcrPanelCandidate;

// The input side captures the pointer under this same id, and the scroll offset is stored under it
// too, so the two constants must change together.
constexpr std::string_view kTextId = "ocr-local-candidate-text";
constexpr float kCardPadding = 8;
constexpr float kTextSize = 12;
constexpr float kTextMaxHeight = 120;

struct CandidateButton {
    std::string_view id;
    std::string_view zh, en;
    OcrCandidateHit hit;
};
// The card shows the buttons in this order. The ids also serve as anchor names, so each must stay
// unique.
constexpr CandidateButton kButtons[] = {
    {"ocr-local-copy", "复制候选", "Copy candidate", OcrCandidateHit::Copy},
    {"ocr-local-retry", "重试此行", "Retry line", OcrCandidateHit::Retry},
    {"ocr-local-discard", "丢弃候选", "Discard", OcrCandidateHit::Discard},
};

// `request` is null while there is no candidate; Retry and Discard are still enabled then and send
// the null on.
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

// Used for measuring the lines. Its size must be the one the lines are drawn with, or a point
// would map to the wrong byte.
ui::TextStyle candidate_style() {
    ui::TextStyle style;
    style.size = kTextSize;
    return style;
}

// The candidate drawn line by line as it was laid out, so that a point over it finds the byte the
// user sees there; the selected part behind the selection's highlight.
ui::Element candidate_text(const capture_view::LineCandidate& candidate, float width, ui::Window& window,
                           const theme::ThemePalette& p, const CandidateTextEvents& events) {
    const std::string_view text = candidate.candidate_text;
    const auto style = candidate_style();
    auto lines = ui::lay_out_visual_lines(text, style, width);
    const auto highlight = ocr::candidate_selection_highlight(candidate.start, candidate.end);
    // The highlight's colour is 0xRRGGBB and is taken apart lowest byte first for the blue, green,
    // red order: 0x3366CC gives blue 0xCC, green 0x66, red 0x33. Without a highlight the shade is
    // all zero and is not used below.
    const image::BgraColour shade{static_cast<std::uint8_t>(highlight ? highlight->rgb & 0xFF : 0),
                                  static_cast<std::uint8_t>(highlight ? (highlight->rgb >> 8) & 0xFF : 0),
                                  static_cast<std::uint8_t>(highlight ? (highlight->rgb >> 16) & 0xFF : 0),
                                  highlight ? highlight->alpha : std::uint8_t{0}};
    auto area = ui::div()
                    .id_as(std::string(kTextId))
                    .w(ui::Length::full())
                    .max_h(ui::Length::px(kTextMaxHeight))
                    .overflow_y_scroll()
                    .flex_col()
                    .cursor(ui::CursorKind::ibeam)
                    .text_color(ui::rgb(p.text_primary));
    // Each laid-out line becomes its own element with wrapping off, so drawing cannot break the
    // text at other places than the layout did.
    for (const auto& line : lines.lines) {
        auto shown = ui::text(std::string(text.substr(line.start, line.end - line.start)))
                         .no_wrap()
                         .font_size(kTextSize)
                         .line_height(line.height);
        // Selection and line are byte ranges with an exclusive end, so ranges that merely touch do
        // not overlap. The overlap is made relative to the line: bytes 15 to 30 selected over a
        // line of 10 to 20 shade 5 to 10. A selection reaching past the text is not drawn at all.
        if (highlight && highlight->end <= text.size() && highlight->start < line.end && highlight->end > line.start) {
            shown = std::move(shown).text_span({std::max<std::size_t>(highlight->start, line.start) - line.start,
                                                std::min<std::size_t>(highlight->end, line.end) - line.start, shade});
        }
        area = std::move(area).child(std::move(shown));
    }
    // The text shows the offset the candidate keeps; the wheel moves that one.
    window.set_scroll_offset(std::string(kTextId), candidate.scroll);
    // Copied out because `lines` moves into the paint handler below.
    const auto content_height = lines.height;
    // The handlers keep the bare address of the request, which does not keep the request alive.
    return std::move(area)
        .on(ui::EventType::mouse_down,
            [press = events.press, request = candidate.request.get()](const ui::InputEvent& event, ui::EventContext&) {
                const auto* down = std::get_if<ui::MouseDownEvent>(&event);
                // Other buttons do nothing to the text, and an unset callback is skipped.
                if (down && down->button == ui::MouseButton::left && press) press(request, {down->position.x, down->position.y});
                // The card takes the press on from here, so that its release is never the canvas's.
            })
        .on(ui::EventType::scroll_wheel,
            [wheel = events.wheel, request = candidate.request.get()](const ui::InputEvent& event, ui::EventContext& context) {
                const auto* turn = std::get_if<ui::ScrollWheelEvent>(&event);
                if (turn && wheel) wheel(request, ui::wheel_scroll_pixels(*turn));
                // The capture under the popup never zooms or scrolls for it.
                context.stop_propagation();
            })
        .on_paint([painted = events.painted, request = candidate.request.get(), lines = std::move(lines),
                   content_height](const ui::Bounds& bounds, ui::Window& w) {
            if (!painted) return;
            const float overflow = std::max(content_height - bounds.size.height, 0.0F);
            // Negative because scrolling down moves the text up. Content of 200 in a box of 120
            // overflows by 80, so a stored offset of 100 gives -80; text that fits gives 0.
            const float offset = -std::clamp(w.scroll_offset(std::string(kTextId)), 0.0F, overflow);
            painted(request,
                    {lines, {bounds.origin.x, bounds.origin.y, bounds.size.width, bounds.size.height}, offset,
                     content_height, w.scale_factor(), {w.viewport_size().width, w.viewport_size().height}},
                    w);
        });
}

}  // namespace

// Docks the card above the panel's lowest 52 pixels. It is fixed by its bottom edge, so it grows
// upwards with its content. For a panel at y 100, 500 high, in a viewport of 800, the inset is 800
// - 548 + 6 = 258, which puts the card's bottom at 542, and its height is capped at 448.
CandidateCardPlacement docked_candidate_card(const core::RectF& panel, float viewport_height) {
    return {panel.x + 8, std::nullopt, std::max(0.0F, viewport_height - (panel.y + panel.height - 52) + 6),
            std::max(panel.height - 52, 1.0F), std::max(panel.width - 16, 1.0F), true};
}

// Places the card at the lower right, fixed by its top edge and without a height cap. In an area
// of 1000 × 800 at the origin it is 360 wide, at left 632 and top 570. In an area 200 wide it
// shrinks to 184 at left 8, and a low area keeps the top 8 below its edge.
CandidateCardPlacement corner_candidate_card(const core::RectF& area) {
    const float width = std::min(360.0F, std::max(1.0F, area.width - 16));
    return {area.x + std::max(area.width - width - 8, 0.0F), area.y + std::max(area.height - 230, 8.0F), std::nullopt,
            std::nullopt, width, false};
}

std::optional<ui::Element> render_local_candidate_popup(const capture_view::CaptureView& view,
                                                        const CandidateCardPlacement& place, ui::Window& window,
                                                        const theme::ThemePalette& p, const OcrPanelEvents& events,
                                                        const CandidateTextEvents& text_events) {
    // The pointer tests come first because the later ones and the references below depend on them.
    // A running recognition hides the card even when the retry is still current.
    if (!view.recognised.ocr() || !view.recognised.ocr()->retry || !view.recognised.ocr()->retry->shown() ||
        !capture_view::local_retry_session_is_current(view) || capture_view::running_recognition(view))
        return std::nullopt;
    const auto& retry = *view.recognised.ocr()->retry;
    const void* request = retry.candidate() ? retry.candidate()->request.get() : nullptr;
    auto buttons = ui::div().flex_row().flex_wrap().gap(4);
    for (const auto& b : kButtons) {
        // Copy needs a candidate to copy; the other two work without one.
        buttons = std::move(buttons).child(button(b, b.hit != OcrCandidateHit::Copy || retry.candidate(), request, p, events));
    }
    // Any mouse button pressed on the card reports the press and ends there, so the canvas below
    // does not start an action of its own.
    const auto swallow = [pressed = events.pressed](const ui::InputEvent&, ui::EventContext& context) {
        if (pressed) pressed();
        context.stop_propagation();
    };
    auto card = ui::div().id_as("ocr-local-candidate").absolute().left(place.left).w(ui::Length::px(place.width));
    // A placement sets either the top or the bottom edge, and the unset one is left to the
    // content's height.
    if (place.top) card = std::move(card).top(*place.top);
    if (place.bottom_inset) card = std::move(card).bottom(*place.bottom_inset);
    if (place.max_height) card = std::move(card).max_h(ui::Length::px(*place.max_height));
    if (place.shadow) {
        card = std::move(card).shadow({ui::rgba(0x0000001A), {0, 10}, 15, -3}).shadow({ui::rgba(0x0000001A), {0, 4}, 6, -4});
    }
    card = std::move(card)
               .flex_col()
               .gap(4)
               .p(kCardPadding)
               .rounded(ui::Corners::all(kOcrPanelRadius))
               .bg(ui::rgb(p.surface))
               .border(ui::Edges::all(1))
               .border_color(ui::rgb(retry.focused() ? p.accent : p.border))
               .text_color(ui::rgb(p.text_primary))
               .font_size(kTextSize)
               .cursor(ui::CursorKind::arrow)
               .on(ui::EventType::mouse_down, swallow)
               .child(ui::text(settings::pick_ui_text_pair(retry.title())).font_weight(ui::FontWeight::semibold).no_wrap(false));
    if (retry.candidate()) {
        // The text's width inside the card's border and padding.
        const float width = std::max(place.width - 2 * kCardPadding - 2, 1.0F);
        // The lines are broken at this width, so it has to follow the card's padding and border: a
        // card of 360 leaves 360 - 16 - 2 = 342.
        card = std::move(card).child(candidate_text(*retry.candidate(), width, window, p, text_events));
    }
    // Status and buttons are added whether or not there is a candidate, so a retry without one can
    // still be repeated or discarded.
    return std::move(card)
        .child(ui::text(settings::pick_ui_text_pair(retry.status())).font_size(11).text_color(ui::rgb(p.text_muted)).no_wrap(false))
        .child(std::move(buttons));
}

}  // namespace brivanta::capture_window
