#include "pin_window/chrome/pin_property_bar.hpp"

#include <array>

#include "settings/ui_language.hpp"

namespace brivanta::pin_window {
namespace {

constexpr std::uint8_t kCustomColourMenu = 17;
constexpr std::uint8_t kStyleMenu = 21;

}  // namespace

annotation::Tool pin_property_tool(std::optional<annotation::Tool> active_effect_tool, annotation::Tool current_tool) {
    return active_effect_tool.value_or(current_tool);
}

bool pin_property_bar_takes_activation(annotation::Tool property_tool) {
    return property_tool == annotation::Tool::Watermark;
}

std::string_view property_menu_element_id(std::uint8_t kind, std::uint8_t sub_kind) {
    static constexpr std::array<std::string_view, 5> kCustomColours{"custom-color", "outline-custom", "background-custom",
                                                                    "finish-border-custom", "finish-shadow-custom"};
    static constexpr std::array<std::string_view, 4> kStyleMenus{"line-style-menu", "fill-menu", "blend-menu",
                                                                 "stroke-menu"};
    switch (kind) {
    case 3: return "width-menu";
    case 4: return "font-menu";
    case 5: return "opacity-menu";
    case 6: return "radius-menu";
    case 7: return "arrow-menu";
    case 8: return "block-menu";
    case 9: return "font-family-menu";
    case 10: return "text-format-menu";
    case 11: return "finish-menu";
    case 12: return "selection-size-menu";
    case 14: return "text-outline-width";
    case 15: return "text-background-alpha";
    case 16: return "text-background-radius";
    case kCustomColourMenu: return sub_kind < kCustomColours.size() ? kCustomColours[sub_kind] : "more";
    case 18: return "angle-menu";
    case 19: return "arrange-menu";
    case 20: return "color-menu";
    case kStyleMenu: return sub_kind < kStyleMenus.size() ? kStyleMenus[sub_kind] : "more";
    case 22: return "tool-style-menu";
    case 23: return "text-outline-menu";
    case 24: return "text-background-menu";
    default: return "more";
    }
}

bool property_menu_changed(std::uint8_t shown_kind, std::uint8_t shown_sub_kind, std::uint8_t kind,
                           std::uint8_t sub_kind) {
    if (shown_kind != kind) return true;
    return (kind == kCustomColourMenu || kind == kStyleMenu) && shown_sub_kind != sub_kind;
}

std::string pin_property_bar_placeholder() {
    return std::string(settings::pick_ui_text("点击绘制工具，或选中标注以编辑属性",
                                              "Choose a drawing tool, or select an annotation to edit its properties"));
}

}  // namespace brivanta::pin_window
