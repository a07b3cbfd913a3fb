#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "annotation/tool.hpp"

// What the pin property bar decides by itself: which tool's properties it shows, whether its
// window may take activation, which element an open property menu hangs from, and its
// placeholder.
namespace brivanta::pin_window {

// The tool of the editor's active effect style when there is one, else its current tool.
annotation::Tool pin_property_tool(std::optional<annotation::Tool> active_effect_tool, annotation::Tool current_tool);

// Only the watermark tool's bar is typed into, so only it may be activated.
bool pin_property_bar_takes_activation(annotation::Tool property_tool);

// The element id of an open property menu (kinds 3 to 24; 17 and 21 by sub-kind).
std::string_view property_menu_element_id(std::uint8_t kind, std::uint8_t sub_kind);

// Whether a new menu popup is needed: another kind, or for kinds 17 and 21 another sub-kind.
bool property_menu_changed(std::uint8_t shown_kind, std::uint8_t shown_sub_kind, std::uint8_t kind,
                           std::uint8_t sub_kind);

std::string pin_property_bar_placeholder();

}  // namespace brivanta::pin_window
