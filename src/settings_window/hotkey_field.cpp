/*
 * Builds the box that shows a binding and the small button used next to it. Both are stateless:
 * the caller passes in the keys and the recording flag on every draw, and clicks go to the
 * caller's action through control().
 */
#include "settings_window/hotkey_field.hpp"

#include "settings/ui_language.hpp"

namespace brivanta::settings_window {
namespace {

// Draws one bordered cap per name, in the order given. The builder calls consume the element, so
// caps is moved out and assigned back on each pass.
ui::Element key_caps(const std::vector<std::string>& names, const WidgetContext& widgets) {
    auto caps = tight(ui::div()).flex_row().gap(4).items(ui::Align::center).padding(ui::Edges::xy(4, 0));
    for (const auto& name : names) {
        caps = std::move(caps).child(tight(ui::div()).padding(ui::Edges::xy(6, 2)).rounded(ui::Corners::all(4))
                                         .bg(ui::rgb(widgets.palette.hover)).border(ui::Edges::all(1))
                                         .border_color(ui::rgb(widgets.palette.border)).font_size(12)
                                         .child(ui::text(name).no_wrap(false)));
    }
    return caps;
}

}  // namespace

// The shared frame is built first, then one of three contents is chosen: the prompt, the key caps,
// or the unset text. The height stays 34 px in all three, so a row does not jump when recording
// starts.
ui::Element hotkey_field(const std::vector<std::string>& keys, bool recorded, float min_width, std::string unset,
                         const WidgetContext& widgets) {
    const auto& palette = widgets.palette;
    auto field = ui::div().flex_row().items(ui::Align::center).gap(4).min_w(ui::Length::px(min_width))
                     .h(ui::Length::px(34)).rounded(ui::Corners::all(6)).border(ui::Edges::all(1)).font_size(13);
    // Tested before keys, so a command that already has a binding shows the prompt instead of its
    // old caps while it is recorded.
    if (recorded) {
        return std::move(field).border_color(ui::rgb(palette.accent)).bg(ui::rgb(palette.selected))
            .child(ui::text(std::string(settings::pick_ui_text("请按下组合键…", "Press keys…"))).text_color(ui::rgb(palette.accent)))
            .padding(ui::Edges::xy(10, 0));
    }
    field = std::move(field).border_color(ui::rgb(palette.border)).bg(ui::rgb(palette.surface));
    if (!keys.empty()) return std::move(field).child(key_caps(keys, widgets));
    // The 10 px side padding is for plain text; the caps bring their own 4 px.
    return std::move(field).padding(ui::Edges::xy(10, 0)).child(muted_text(std::move(unset), widgets, 13));
}

ui::Element square_button(const std::string& id, std::string label, std::string tooltip, const WidgetContext& widgets,
                          ControlAction action) {
    auto button = ui::div().flex_row().items(ui::Align::center).justify(ui::Justify::center).size(28, 28)
                      .rounded(ui::Corners::all(6)).hover_bg(ui::rgb(widgets.palette.hover)).font_size(13)
                      .text_color(ui::rgb(widgets.palette.text_muted)).child(ui::text(std::move(label)));
    return control(std::move(button).tooltip_text(std::move(tooltip)), id, widgets, std::move(action));
}

}  // namespace brivanta::settings_window
