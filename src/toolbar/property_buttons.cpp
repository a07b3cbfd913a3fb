/*
 * Builds the property bar's buttons and the option strip of a popup panel from shared toolbar
 * widgets. Every button gets a tooltip and, through `anchored`, an id and a hook that records its
 * centre so popups can find it. Clicks do not change the popup state here: they hand an action to
 * the context's `run` callback or call the handler they were given. Value buttons also pass wheel
 * movement to the context's `wheel` callback, with the adjustment chosen by popup kind.
 */
#include "toolbar/property_buttons.hpp"

#include <cmath>

#include "settings/ui_language.hpp"
#include "toolbar/parameter_control.hpp"

namespace brivanta::toolbar {
namespace {

// The builder owns copies of the text and the palette, because it is called later, when the
// caller's references may be gone.
ui::TooltipBuilder tip(std::string text, const ThemePalette& palette) {
    return [text = std::move(text), palette](ui::Window&) { return tooltip_text_chip(text, palette); };
}

ui::Element with_wheel(ui::Element e, const PropertyButtonContext& c, WheelAdjustment adjustment) {
    // No handler is attached here, so scrolling over such a button is left to the elements around
    // it.
    if (adjustment == WheelAdjustment::Nothing) return e;
    // Copied out because the handler outlives this call and must not refer to the context.
    auto wheel = c.wheel;
    return std::move(e).on(ui::EventType::scroll_wheel, [wheel, adjustment](const ui::InputEvent& event, ui::EventContext& context) {
        const auto* scroll = std::get_if<ui::ScrollWheelEvent>(&event);
        // Checked before propagation stops: with no callback set, the event carries on to the
        // parents.
        if (!scroll || !wheel) return;
        context.stop_propagation();
        // Pixel deltas are turned into notches, 40 pixels each, so 80 pixels arrive as 2. Line
        // deltas pass unchanged.
        wheel(adjustment, scroll->in_pixels ? scroll->delta.y / 40 : scroll->delta.y);
    });
}

}  // namespace

WheelAdjustment wheel_adjustment_for(PopupKind kind) {
    switch (kind) {
        case PopupKind::Width: return WheelAdjustment::StrokeWidth;
        case PopupKind::Font: return WheelAdjustment::FontSize;
        case PopupKind::Radius: return WheelAdjustment::CornerRadius;
        case PopupKind::Opacity: return WheelAdjustment::Opacity;
        case PopupKind::Block: return WheelAdjustment::EffectStrength;
        case PopupKind::TextOutline: return WheelAdjustment::TextOutlineWidth;
        case PopupKind::TextBackgroundAlpha: return WheelAdjustment::TextBackgroundOpacity;
        case PopupKind::TextBackgroundRadius: return WheelAdjustment::TextBackgroundRadius;
        // A kind without a case here gets neither a wheel handler nor the scroll hint in its
        // tooltip.
        default: return WheelAdjustment::Nothing;
    }
}

bool popup_button_pressed(const OpenPopup& open, PopupKind kind, std::uint8_t sub_index) {
    return popup_matches(open, kind, sub_index);
}

std::string format_property_number(float value) {
    // Rounds to one decimal before formatting: 2.46 becomes 24.6, then 25, then 2.5.
    return parameter_control::format_parameter_value(std::round(value * 10) / 10);
}

std::string format_percent(float fraction) {
    // Rounds to the nearest whole percent, so 0.256 reads 26%. The fraction is not limited to 0 …
    // 1.
    return std::to_string(static_cast<long>(std::lround(fraction * 100))) + "%";
}

std::string format_degrees(float degrees) { return format_property_number(degrees) + "°"; }

ui::Element property_value_button(const PropertyButtonContext& c, std::string_view id, const core::BilingualText& title,
                                  LeadingMark mark, std::string value, float value_width, PopupKind kind) {
    const auto& p = c.palette;
    const bool pressed = popup_button_pressed(c.popup, kind, 0);
    const auto adjustment = wheel_adjustment_for(kind);
    std::string tooltip = settings::pick_ui_text_pair(title);
    if (adjustment != WheelAdjustment::Nothing)
        tooltip += " · " + std::string(settings::pick_ui_text("单击设置，滚轮调整", "Click to set, scroll to adjust"));
    // The dot sits centred in a box of 16 by 16, the size the icon is asked for, so dots of
    // different diameters do not shift the value beside them. A corner radius of half the diameter
    // makes it round.
    ui::Element leading = mark.dot_diameter
                              ? ui::div().size(16, 16).items(ui::Align::center).justify(ui::Justify::center).child(
                                    ui::div()
                                        .size(*mark.dot_diameter, *mark.dot_diameter)
                                        .rounded(ui::Corners::all(*mark.dot_diameter / 2))
                                        .bg(ui::rgb(p.text_primary)))
                              : toolbar_icon(mark.icon, p.text_muted, c.icons, 16);
    std::vector<ui::Element> content;
    content.push_back(std::move(leading));
    // The minimum width with end alignment keeps the button from resizing as digits come and go,
    // for instance from 9 to 10; a longer value can still widen it.
    content.push_back(ui::div().min_w(ui::Length::px(value_width)).justify(ui::Justify::end).child(ui::text(std::move(value)).no_wrap()));
    auto button = dropdown_trigger(id, std::move(content), pressed ? button_flag::kOpen : 0, p, c.icons)
                      .tooltip_with(tip(std::move(tooltip), p))
                      .on_click(click_runs([run = c.run, kind] {
                          // The click sends the toggle for this kind with sub-index 0, matching
                          // the pressed test above.
                          if (run) run(toggle_popup_action(kind, 0));
                      }));
    return anchored(with_wheel(std::move(button), c, adjustment), id, c.registry);
}

ui::Element property_action_button(const PropertyButtonContext& c, std::string_view id, std::string tooltip,
                                   ToolbarIcon icon, bool disabled, CaptureAction action, bool danger) {
    std::uint32_t flags = disabled ? button_flag::kDisabled : 0;
    if (danger) flags |= button_flag::kDanger;
    auto button = toolbar_icon_button(id, icon, flags, c.palette, c.icons).tooltip_with(tip(std::move(tooltip), c.palette));
    // A disabled button gets no click handler at all, so the disabled look and the behaviour
    // agree. It keeps its tooltip and its recorded centre.
    if (!disabled)
        button = ui::Element(std::move(button).on_click(click_runs([run = c.run, action] {
            if (run) run(action);
        })));
    return anchored(std::move(button), id, c.registry);
}

ui::Element property_callback_button(const PropertyButtonContext& c, std::string_view id, std::string tooltip,
                                     ToolbarIcon icon, bool active, std::function<void()> handler) {
    // There is no disabled state here: `active` changes the look alone, and the handler is
    // attached either way.
    auto button = toolbar_icon_button(id, icon, active ? button_flag::kActive : 0, c.palette, c.icons)
                      .tooltip_with(tip(std::move(tooltip), c.palette))
                      .on_click(click_runs(std::move(handler)));
    return anchored(std::move(button), id, c.registry);
}

ui::Element property_menu_button(const PropertyButtonContext& c, std::string_view id, std::string tooltip,
                                 ToolbarIcon icon, PopupKind kind, std::uint8_t sub_index, std::uint32_t flags) {
    // `flags` packs two things: bit 0 asks for the active look, and a value above 0xFFFF disables
    // the button. 0x10001 is thus both active and disabled, while 2 has no effect.
    const bool disabled = flags > 0xFFFF;
    std::uint32_t look = (flags & 1) ? button_flag::kActive : 0;
    // The open look is independent of the other flags, so a disabled button still shows as open
    // while its popup matches.
    if (popup_button_pressed(c.popup, kind, sub_index)) look |= button_flag::kOpen;
    if (disabled) look |= button_flag::kDisabled;
    std::vector<ui::Element> content;
    content.push_back(toolbar_icon(icon, disabled ? c.palette.text_muted : c.palette.text_primary, c.icons, 16));
    auto button = dropdown_trigger(id, std::move(content), look, c.palette, c.icons).tooltip_with(tip(std::move(tooltip), c.palette));
    // The captured sub-index must be the one tested for the open look, otherwise the click would
    // toggle a different list from the one shown as open.
    if (!disabled)
        button = ui::Element(std::move(button).on_click(click_runs([run = c.run, kind, sub_index] {
            if (run) run(toggle_popup_action(kind, sub_index));
        })));
    return anchored(std::move(button), id, c.registry);
}

ui::Element toolbar_popup_panel(const PropertyButtonContext& c, std::vector<PopupPanelRow> rows) {
    std::vector<ui::Element> buttons;
    for (auto& row : rows) {
        std::uint32_t flags = row.checked ? button_flag::kActive : 0;
        std::string tooltip = row.title;
        // A reason is what disables a row: it is appended to the title in the tooltip, and the
        // row's click handler is then never attached.
        if (row.disabled_reason) {
            flags |= button_flag::kDisabled;
            tooltip += " · " + *row.disabled_reason;
        }
        auto button = option_button(row.id, row.icon, flags, c.palette, c.icons).tooltip_with(tip(std::move(tooltip), c.palette));
        // Moves the handler out of the row, which is possible because the panel took its rows by
        // value.
        if (!row.disabled_reason) button = ui::Element(std::move(button).on_click(click_runs(std::move(row.click))));
        buttons.push_back(anchored(std::move(button), row.id, c.registry));
    }
    return option_strip(std::move(buttons), c.palette);
}

}  // namespace brivanta::toolbar
