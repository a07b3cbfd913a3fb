#pragma once

#include "toolbar/property_popups.hpp"

// The popups of the text tools: the font family list, italic / underline / strike with the
// alignment, and the text outline and text background popups with their switch, colours and
// parameters. Every choice is a change of the working style.
namespace brivanta::toolbar {

enum class TextDecoration : std::uint8_t { Outline, Background };

struct TextDecorationColor {
    std::string_view id;
    std::uint32_t colour;
};
// The four preset colours of the outline and the background popups, in display order.
std::array<TextDecorationColor, 4> text_decoration_colors(TextDecoration decoration);
// The custom swatch is active for a colour that is neither black, white nor the third or fourth preset.
bool text_decoration_custom_active(TextDecoration decoration, std::uint32_t colour);

// A font row's label is drawn in its own family only when that family is scalable.
bool font_is_previewable(std::string_view family);

ui::Element font_family_popup(const PropertyPopupState& state, const PropertyPopupEvents& events);
ui::Element text_format_popup(const PropertyPopupState& state, const PropertyPopupEvents& events);
ui::Element text_decoration_popup(TextDecoration decoration, const PropertyPopupState& state,
                                  const PropertyPopupEvents& events);

}  // namespace brivanta::toolbar
