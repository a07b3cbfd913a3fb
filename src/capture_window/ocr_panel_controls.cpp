/*
 * Builds the panel's shared pieces as plain elements: each function takes a palette, callbacks or
 * text and hands back a styled element for its caller to place. No panel state is kept between
 * calls apart from the icon source. Looks and behaviour are separate steps, so a button gets its
 * id first and is then passed through the function that attaches the press and click handlers.
 */
#include "capture_window/ocr_panel_controls.hpp"

#include "settings/ui_language.hpp"
#include "toolbar/toolbar_icons.hpp"

namespace brivanta::capture_window {

std::string ocr_panel_text(std::string_view zh, std::string_view en) {
    return std::string(settings::pick_ui_text(zh, en));
}

ui::Element ocr_panel_icon(std::string_view path, std::uint32_t rgb, float size) {
    // Created on the first call and shared by all later ones.
    static const toolbar::IconSource source = toolbar::embedded_icons();
    auto svg = source(path);
    // An icon that isn't found still takes its square, so the labels beside it keep their place.
    if (!svg) return ui::div().size(size, size);
    return ui::svg_icon(std::move(svg), size, ui::rgb(rgb));
}

ui::Element ocr_panel_clickable(const OcrPanelEvents& events, ui::Element element, capture_view::OcrPanelAction action) {
    // Read before the element is moved from; an element without an id reports an empty string. The
    // handlers own copies of `press` and `click` and call them unchecked, so both must be set: an
    // empty std::function throws.
    const std::string id = element.id.value_or("");
    return std::move(element)
        .on(ui::EventType::mouse_down,
            [press = events.press, id, action](const ui::InputEvent& event, ui::EventContext& context) {
                if (const auto* down = std::get_if<ui::MouseDownEvent>(&event)) press(id, action, *down);
                context.stop_propagation();
            })
        .on_click([click = events.click, id, action](const ui::MouseUpEvent& up, ui::EventContext& context) {
            click(id, action, up);
            context.stop_propagation();
        });
}

ui::Element ocr_panel_notice(const theme::ThemePalette& palette, std::string text) {
    return ui::div()
        .margin(ui::Edges::all(6))
        .p(10)
        .rounded(ui::Corners::all(kOcrPanelRadius))
        .bg(ui::rgb(palette.hover))
        .font_size(12)
        .line_height(18)
        .text_color(ui::rgb(palette.text_muted))
        .child(ui::text(std::move(text)));
}

ui::Element ocr_panel_secondary_button(const theme::ThemePalette& palette, std::string id, std::string label) {
    return ui::div()
        .id_as(std::move(id))
        .shrink(0)
        .margin({0, 6, 0, 6})
        .h(ui::Length::px(30))
        .padding(ui::Edges::xy(12, 0))
        .items(ui::Align::center)
        .justify(ui::Justify::center)
        .rounded(ui::Corners::all(kOcrPanelRadius))
        .border(ui::Edges::all(1))
        .border_color(ui::rgb(palette.border))
        .cursor(ui::CursorKind::pointing_hand)
        .hover_bg(ui::rgb(palette.hover))
        .font_size(12.5F)
        .child(ui::text(std::move(label)));
}

ui::Element ocr_translating_line(const theme::ThemePalette& palette) {
    return ui::div()
        .padding({4, 10, 8, 10})
        .font_size(12)
        .text_color(ui::rgb(palette.text_muted))
        .child(ui::text(ocr_panel_text("正在翻译…", "Translating…")));
}

ui::Element ocr_panel_skeleton(const theme::ThemePalette& palette) {
    constexpr float kBarWidths[] = {92, 78, 84, 60, 70, 88, 52, 66, 74, 40};
    auto bars = ui::div().flex_col().gap(12).padding({6, 16, 0, 16});
    for (const float width : kBarWidths) {
        // Widths are percentages of the padded row: 92 becomes a fraction of 0.92.
        bars = std::move(bars).child(
            ui::div().w(ui::Length::frac(width / 100)).h(ui::Length::px(10)).rounded(ui::Corners::all(5)).bg(ui::rgb(palette.hover)));
    }
    return bars;
}

ui::Element ocr_panel_anchored(const OcrPanelEvents& events, ui::Element element, std::string_view id) {
    // Without a registry the element goes back unchanged and nothing is recorded.
    if (!events.registry) return element;
    return toolbar::anchored(std::move(element), id, events.registry);
}

}  // namespace brivanta::capture_window
