/*
 * Sizes a pin's property bar by running the toolbar layout for a work area, and closes a property
 * popup by resetting its state to the default one.
 */
#include "toolbar/pin_property_bar.hpp"

#include <algorithm>
#include <cmath>

#include "toolbar/toolbar_config.hpp"

namespace brivanta::pin_property_bar {

namespace {

bool is_property_kind(PopupKind kind) { return kind != PopupKind::None && kind != PopupKind::Tools && kind != PopupKind::Actions; }

}  // namespace

BarExtent toolbar_popup_extent(const core::RectF& work_area, float scale, Tool tool, std::uint64_t selection_count,
                               bool text_edit_open) {
    // NaN, infinite, zero and negative scales become 1, since the fallback width further down
    // divides by the scale.
    if (!(std::isfinite(scale) && scale > 0.000001f)) scale = 1;
    toolbar::ToolbarPlacementInput input;
    input.shown_tool = tool;
    input.selection_count = selection_count;
    input.text_edit_open = text_edit_open;
    input.pin_edit = true;
    input.screen = work_area;
    input.buttons = toolbar::toolbar_buttons_for_tools(toolbar::default_toolbar_config());
    // The layout already refits the bar for a selection unless a text edit is open.
    const auto placement = toolbar::capture_toolbar_placement(input, work_area, scale, {});
    BarExtent extent{placement.property_bar.width, placement.property_bar.height, placement.stacked_above};
    // The negated test sends a NaN width to the fallback as well as zero. A work area 600 wide at
    // scale 2 gives 276; one 1920 wide at scale 1 is capped at 440.
    if (!(extent.width > 0)) extent.width = std::clamp(work_area.width / scale - 24, 64.0f, 440.0f);
    return extent;
}

void close_property_popup(OpenPopup& popup) {
    if (is_property_kind(popup.kind)) popup = {};
}

}  // namespace brivanta::pin_property_bar
