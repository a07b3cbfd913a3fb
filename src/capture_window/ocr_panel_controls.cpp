#include "capture_window/ocr_panel_controls.hpp"

#include "settings/ui_language.hpp"
#include "toolbar/toolbar_icons.hpp"

namespace brivanta::capture_window {

std::string ocr_panel_text(std::string_view zh, std::string_view en) {
    return std::string(settings::pick_ui_text(zh, en));
}

ui::Element ocr_panel_icon(std::string_view path, std::uint32_t rgb, float size) {
    static const toolbar::IconSource source = toolbar::embedded_icons();
    auto svg = source(path);
    if (!svg) return ui::div().size(size, size);
    return ui::svg_icon(std::move(svg), size, ui::rgb(rgb));
}

ui::Element ocr_panel_clickable(const OcrPanelEvents& events, ui::Element element, capture_view::OcrPanelAction action) {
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

ui::Element ocr_panel_anchored(const OcrPanelEvents& events, ui::Element element, std::string_view id) {
    if (!events.registry) return element;
    return toolbar::anchored(std::move(element), id, events.registry);
}

}  // namespace brivanta::capture_window
