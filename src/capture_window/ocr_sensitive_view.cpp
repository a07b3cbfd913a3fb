/*
 * Turns the review state into elements at each render and keeps nothing between renders. It only
 * reads the view: rows and enabled buttons are wrapped with an OcrPanelSensitive value that says
 * what a click on them means, and `events` is handed along for the click to go through. Rows
 * follow the order of review.matches, and the number of ticks decides whether the two apply
 * buttons can be used.
 */
#include "capture_window/ocr_sensitive_view.hpp"

#include <algorithm>
#include <string>

#include "capture_window/ocr_panel_controls.hpp"
#include "ocr/sensitive/sensitive_review_keys.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::capture_window {

namespace {

using capture_view::OcrPanelSensitive;
using capture_view::OcrSensitiveHit;

// `hit` is the value a click reports. `primary` chooses the accent colours over the plain ones and
// has no effect on whether the button works.
ui::Element review_button(const theme::ThemePalette& p, const OcrPanelEvents& events, std::string_view id, std::string label,
                          OcrPanelSensitive hit, bool enabled, bool primary) {
    auto button = ui::div()
                      .id_as(std::string(id))
                      .h(ui::Length::px(28))
                      .max_w(ui::Length::px(98))
                      .padding(ui::Edges::xy(10, 0))
                      .items(ui::Align::center)
                      .justify(ui::Justify::center)
                      .rounded(ui::Corners::all(kOcrPanelRadius))
                      .font_size(12)
                      .bg(ui::rgb(primary ? p.accent : p.hover))
                      .text_color(ui::rgb(primary ? p.on_accent : p.text_primary))
                      .child(ui::text(std::move(label)).no_wrap());
    // A disabled button returns before the click and anchor wrappers, so it is dimmed, keeps the
    // default cursor and reports nothing.
    if (!enabled) return std::move(button).opacity(0.45F);
    return ocr_panel_anchored(events,
                              ocr_panel_clickable(events, std::move(button).cursor(ui::CursorKind::pointing_hand), hit), id);
}

}  // namespace

std::optional<ui::Element> render_ocr_sensitive_review(const capture_view::CaptureView& view,
                                                       const theme::ThemePalette& p, const OcrPanelEvents& events) {
    // Both levels are tested before the reference below is taken, as either the recognition result
    // or its sensitive review may be absent.
    if (!view.recognised.ocr() || !view.recognised.ocr()->sensitive) return std::nullopt;
    const auto& review = view.recognised.ocr()->sensitive->review;
    // A zero basis with grow 1 gives the list the height that the fixed parts leave over. The
    // small minimum lets it become shorter than its rows, so it scrolls instead of pushing the
    // buttons out of the panel.
    auto items = ui::div().id_as("ocr-sensitive-items").grow(1).basis(ui::Length::px(0)).min_h(ui::Length::px(1))
                     .overflow_y_scroll().flex_col().gap(1);
    // An empty review still draws the whole panel with this message in place of rows, so Cancel
    // remains within reach.
    if (review.matches.empty()) {
        items = std::move(items).child(ui::text(ocr_panel_text("没有能在图上定位的敏感文字",
                                                               "No sensitive text could be located in the image"))
                                           .font_size(12)
                                           .text_color(ui::rgb(p.text_muted))
                                           .no_wrap(false));
    }
    for (std::size_t i = 0; i < review.matches.size(); ++i) {
        // Marks the row the keyboard is on, at most one, and is separate from whether that row is
        // ticked.
        const bool focused = review.focused == i;
        // The row does not shrink, so a long list overflows and scrolls rather than squeezing its
        // rows, while a long label wraps. The index makes each id unique: the third row is
        // "ocr-sensitive-item-2".
        auto row = ui::div()
                       .id_as("ocr-sensitive-item-" + std::to_string(i))
                       .shrink(0)
                       .padding(ui::Edges::xy(8, 5))
                       .rounded(ui::Corners::all(kOcrPanelRadius))
                       .font_size(12.5F)
                       .cursor(ui::CursorKind::pointing_hand)
                       .hover_bg(ui::rgb(p.hover))
                       .child(ui::text(settings::pick_ui_text_pair(ocr::sensitive_match_label(review, review.matches[i])))
                                  .no_wrap(false));
        if (focused) row = std::move(row).bg(ui::rgb(p.selected));
        // The toggle carries the position in review.matches, so a click on the third row reports
        // 2. The index holds only while that list keeps its order.
        items = std::move(items).child(
            ocr_panel_clickable(events, std::move(row), OcrPanelSensitive{OcrSensitiveHit::Toggle, i}));
    }
    // Counts the true entries: ticks of true, false, true give 2, which enables the apply buttons
    // and is the number shown above them. With 0 both are disabled.
    const auto ticked = static_cast<std::uint64_t>(std::ranges::count(review.ticked, true));
    const bool any = ticked > 0;
    // The two apply buttons report the same hit and differ in the tool it carries. Cancel is
    // enabled whatever the count, so the review can be left with nothing ticked.
    auto buttons = ui::div()
                       .flex_row()
                       .gap(6)
                       .shrink(0)
                       .child(review_button(p, events, "ocr-sensitive-mosaic", ocr_panel_text("确认马赛克", "Apply mosaic"),
                                            {OcrSensitiveHit::Apply, 0, annotation::Tool::Mosaic}, any, true))
                       .child(review_button(p, events, "ocr-sensitive-blur", ocr_panel_text("确认模糊", "Apply blur"),
                                            {OcrSensitiveHit::Apply, 0, annotation::Tool::Blur}, any, true))
                       .child(review_button(p, events, "ocr-sensitive-close", ocr_panel_text("取消", "Cancel"),
                                            {OcrSensitiveHit::Cancel}, true, false));
    // The outer column also has a zero basis and a zero minimum height, so it fits the space its
    // parent has left. Without that the list inside would have no limited height to scroll within.
    return ui::div()
        .id_as("ocr-sensitive-preview")
        .grow(1)
        .basis(ui::Length::px(0))
        .min_h(ui::Length::px(0))
        .flex_col()
        .gap(6)
        .padding({4, 10, 10, 10})
        .child(ui::text(ocr_panel_text("敏感文字候选 · 逐项勾选", "Sensitive candidates · select items"))
                   .font_size(13)
                   .font_weight(ui::FontWeight::semibold))
        .child(ui::text(ocr_panel_text("↑↓ / Home End 移动 · 空格勾选 · Ctrl+A全选 · Esc取消",
                                       "↑↓ / Home End move · Space select · Ctrl+A all · Esc cancel"))
                   .font_size(11)
                   .text_color(ui::rgb(p.text_muted))
                   .no_wrap(false))
        .child(std::move(items))
        .child(ui::text(settings::pick_ui_text_pair(ocr::sensitive_selected_count_text(ticked)))
                   .font_size(12)
                   .text_color(ui::rgb(p.text_muted)))
        .child(std::move(buttons));
}

}  // namespace brivanta::capture_window
