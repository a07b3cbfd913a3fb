#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "annotation/tool.hpp"
#include "core/geometry.hpp"
#include "toolbar/popup_placement.hpp"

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

// Whether the annotation view shows a property bar: in annotation mode, with a selection or a
// property tool other than Crop, Edit and SmartMosaic.
bool pin_wants_property_bar(bool annotation_mode, std::uint64_t selection_count, annotation::Tool property_tool);

// A property popup of the bar stands in a window of its own, 12 logical px larger on every side
// (`pin_properties`). Its layout inside that window: the popup lands at (12, 12) when the anchor
// is `pin_property_popup_anchor()`.
toolbar::ToolbarLayout pin_property_popup_layout(core::SizeF window);
core::PointF pin_property_popup_anchor();

// The popup window beside the bar (physical pixels): its left edge 28 logical px left of the
// opening control's centre (`anchor_x`, logical, relative to the bar window; the bar's left edge
// when unknown), on the bar's far side from the pin, inside the work area.
core::DesktopRect place_pin_property_popup(const core::DesktopRect& bar, const core::DesktopRect& work, float scale,
                                           core::SizeF window, std::optional<float> anchor_x, bool bar_above);

}  // namespace brivanta::pin_window
