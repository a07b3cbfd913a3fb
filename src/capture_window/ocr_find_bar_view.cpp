/*
 * Builds the find bar as a column: query field, counter, buttons, then the kind menu and the
 * message when there is one to show. One find status feeds both the button states and the counter,
 * so the two agree within a frame. Nothing is changed here: a click sends its `FindAction` through
 * the panel's events, and a later frame draws the result. The clamped bar width is handed down to
 * the buttons and the menu, which size themselves from it.
 */
#include "capture_window/ocr_find_bar_view.hpp"

#include <algorithm>
#include <string>

#include "capture_view/recognition/capture_ocr_find.hpp"
#include "capture_window/ocr_panel_controls.hpp"
#include "settings/ui_language.hpp"
#include "toolbar/find_query_box.hpp"

namespace brivanta::capture_window {

namespace {

using ocr::FindAction;

// The result may refer into `text`, so with a temporary argument it has to be used within the same
// expression.
const std::string& text_of(const core::BilingualText& text) { return settings::pick_ui_text_pair(text); }

// Builds one button of the bar or of the kind menu. `width` is the whole bar's width: the cap of
// width - 16 leaves room for the bar's padding of 6 and border of 1 on both sides, 14 in all, and
// the floor of 1 keeps it positive in a very narrow panel.
ui::Element find_button(const theme::ThemePalette& p, const OcrPanelEvents& events, std::string id, std::string label,
                        FindAction action, bool enabled, bool selected, float width) {
    auto button = ui::div()
                      .id_as(std::move(id))
                      .shrink(0)
                      .max_w(ui::Length::px(std::max(1.0F, width - 16)))
                      .padding(ui::Edges::xy(8, 4))
                      .rounded(ui::Corners::all(4))
                      .font_size(11)
                      .text_color(ui::rgb(enabled ? p.text_primary : p.text_muted))
                      .child(ui::text(std::move(label)).no_wrap());
    // Set before the enabled test, so a disabled entry still shows that it is the selected one.
    if (selected) button = std::move(button).bg(ui::rgb(p.selected));
    // A disabled button leaves here with its muted text, without pointer cursor, hover or click.
    if (!enabled) return button;
    return ocr_panel_clickable(events,
                               std::move(button).cursor(ui::CursorKind::pointing_hand).hover_bg(ui::rgb(p.hover)),
                               capture_view::OcrPanelFind{static_cast<std::uint8_t>(action)});
}

ui::Element query_field(const capture_view::CaptureFindBar& bar, const theme::ThemePalette& p) {
    const bool empty = bar.query.empty();
    return toolbar::find_query_box("ocr-find-query", empty, bar.query_focused, p)
        .child(ui::text(empty ? ocr_panel_text("在识别文字中查找", "Find in recognized text") : bar.query).no_wrap());
}

// Lists the four mark kinds in one or two columns. The byte `k` serves both as the mark kind and
// as the `FindAction` sent on a click, so the first four actions must keep the same numbers and
// order as the kinds.
ui::Element kind_menu(const ocr::MarkKindState& kind, const theme::ThemePalette& p, const OcrPanelEvents& events,
                      bool enabled, float width) {
    const int columns = ocr::kind_menu_columns(width);
    auto menu = ui::div().id_as("find-kind-menu").flex_row().flex_wrap().gap(2);
    for (std::uint8_t k = 0; k < 4; ++k) {
        const auto entry = ocr::text_mark_kind_from_byte(k);
        auto button = find_button(p, events, std::string(ocr::text_mark_kind_element_id(entry)),
                                  text_of(ocr::text_mark_kind_name(entry)), static_cast<FindAction>(k), enabled,
                                  entry == kind.kind, width);
        // With a bar of 420, two columns are (420 - 20) / 2 = 200 wide each, 402 with the gap of
        // 2; a single column is 404, the same as the button's own cap.
        menu = std::move(menu).child(
            std::move(button).w(ui::Length::px(columns == 2 ? (width - 20) / 2 : width - 16)));
    }
    return menu;
}

}  // namespace

std::optional<ui::Element> render_ocr_find_bar(const capture_view::CaptureView& view, float width,
                                               const theme::ThemePalette& p, const OcrPanelEvents& events) {
    // Without a recognition result or an open find there is no bar, and the dereference below
    // relies on this test.
    if (!view.recognised.ocr() || !view.recognised.ocr()->find) return std::nullopt;
    const auto& bar = *view.recognised.ocr()->find;
    const auto status = capture_view::capture_find_status(view);
    const auto states = ocr::find_button_states(status, true);
    const auto& kind = bar.bar.kind;
    // The 16 taken off are the side margins of 8 each. A panel of 300 gives a bar of 284, one of
    // 500 stops at 420, and one under 17 gives 1.
    width = std::clamp(width - 16, 1.0F, 420.0F);
    // The row wraps when the bar is narrow. Close stays enabled whatever the status, and the kind
    // button is the one that can look selected, while its menu is open.
    auto buttons =
        ui::div()
            .flex_row()
            .flex_wrap()
            .items(ui::Align::center)
            .gap(2)
            .child(find_button(p, events, "find-prev", ocr_panel_text("上一个", "Prev"), FindAction::Previous,
                               states.previous, false, width))
            .child(find_button(p, events, "find-next", ocr_panel_text("下一个", "Next"), FindAction::Next, states.next,
                               false, width))
            .child(find_button(p, events, "find-select", ocr_panel_text("选中", "Select"), FindAction::Select,
                               states.select, false, width))
            .child(find_button(p, events, "find-mark-all", text_of(ocr::text_mark_all_label(kind.kind)),
                               FindAction::MarkAll, states.mark_all, false, width))
            .child(find_button(p, events, "find-mark-kind", text_of(ocr::find_kind_selector_label(kind.kind)),
                               FindAction::ToggleKindMenu, states.kind_selector, kind.menu_open, width))
            .child(find_button(p, events, "find-close", ocr_panel_text("关闭", "Close"), FindAction::Close, true, false,
                               width));
    auto element = ui::div()
                       .id_as("ocr-find-bar")
                       .margin({4, 8, 4, 8})
                       .w(ui::Length::px(width))
                       .shrink(0)
                       .flex_col()
                       .gap(3)
                       .p(6)
                       .rounded(ui::Corners::all(kOcrPanelRadius))
                       .bg(ui::rgb(p.hover))
                       .border(ui::Edges::all(1))
                       .border_color(ui::rgb(p.border))
                       .child(query_field(bar, p))
                       .child(ui::text(text_of(ocr::find_counter_text(status))).font_size(11).text_color(ui::rgb(p.text_muted)))
                       .child(std::move(buttons));
    // The entries follow the kind button's enabled state, so a menu left open while that button is
    // disabled stays visible but takes no clicks.
    if (kind.menu_open) element = std::move(element).child(kind_menu(kind, p, events, states.kind_selector, width));
    // Text in either language brings up the line, which wraps instead of being cut to one row.
    if (!bar.bar.message.zh.empty() || !bar.bar.message.en.empty()) {
        element = std::move(element).child(
            ui::text(text_of(bar.bar.message)).id_as("ocr-find-message").font_size(11).text_color(ui::rgb(p.danger)).no_wrap(false));
    }
    return element;
}

}  // namespace brivanta::capture_window
