#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/bilingual_text.hpp"
#include "toolbar/capture_action.hpp"
#include "toolbar/popup_kind.hpp"
#include "toolbar/ui_kit.hpp"

// The button kinds of the property row and the option panel of popups: each wraps a widget with
// the palette, a tooltip, a click that leaves as a capture action or a callback, and the painting
// hook that records its centre.
namespace brivanta::toolbar {

// The style value a wheel turn over a value button steps; 9 steps nothing.
enum class WheelAdjustment : std::uint8_t {
    StrokeWidth = 0, FontSize = 1, CornerRadius = 2, Opacity = 3, EffectStrength = 4, AreaEdges = 5,
    TextOutlineWidth = 6, TextBackgroundOpacity = 7, TextBackgroundRadius = 8, Nothing = 9
};
WheelAdjustment wheel_adjustment_for(PopupKind kind);

// Whether the button of (kind, sub-index) is drawn pressed for the open popup.
bool popup_button_pressed(const OpenPopup& open, PopupKind kind, std::uint8_t sub_index);

// One value of the property controls: one decimal without a trailing ".0".
std::string format_property_number(float value);
std::string format_percent(float fraction);
std::string format_degrees(float degrees);

struct PropertyButtonContext {
    const ThemePalette& palette;
    OpenPopup popup;
    SharedCentreRegistry registry;
    ActionSink run;
    std::function<void(WheelAdjustment, float notches)> wheel;
    IconSource icons;
};

// A leading mark: a dot of a diameter, or an icon.
struct LeadingMark {
    std::optional<float> dot_diameter;
    ToolbarIcon icon{0};
};

ui::Element property_value_button(const PropertyButtonContext& c, std::string_view id, const core::BilingualText& title,
                                  LeadingMark mark, std::string value, float value_width, PopupKind kind);
ui::Element property_action_button(const PropertyButtonContext& c, std::string_view id, std::string tooltip,
                                   ToolbarIcon icon, bool disabled, CaptureAction action, bool danger = false);
ui::Element property_callback_button(const PropertyButtonContext& c, std::string_view id, std::string tooltip,
                                     ToolbarIcon icon, bool active, std::function<void()> handler);
// flags: bit 0 shows the active look; a value above 65535 disables it.
ui::Element property_menu_button(const PropertyButtonContext& c, std::string_view id, std::string tooltip,
                                 ToolbarIcon icon, PopupKind kind, std::uint8_t sub_index, std::uint32_t flags);

struct PopupPanelRow {
    std::string_view id;
    std::string title;
    std::optional<std::string> disabled_reason;
    ToolbarIcon icon{0};
    bool checked = false;
    std::function<void()> click;
};
ui::Element toolbar_popup_panel(const PropertyButtonContext& c, std::vector<PopupPanelRow> rows);

}  // namespace brivanta::toolbar
