#pragma once

#include <cstdint>

#include "core/geometry.hpp"
#include "toolbar/popup_kind.hpp"
#include "toolbar/toolbar_layout.hpp"

// The property bar of a pin being edited lives in a tool window of its own beside the pin's
// toolbar (`pin_window::place_pin_property_bar`). What the toolbar layout tells that window: its
// size, and which popups a change of tool closes.
namespace brivanta::pin_property_bar {

using annotation::Tool;
using toolbar::OpenPopup;
using toolbar::PopupKind;

// Logical pixels; `stacked_above` is the layout's flag.
struct BarExtent {
    float width = 0, height = 0;
    bool stacked_above = false;
    friend bool operator==(const BarExtent&, const BarExtent&) = default;
};

// The bar's size for a work area (physical pixels) at a scale: the layout's property bar, refitted
// for a selection, or a width from the work area alone when the layout gives none.
BarExtent toolbar_popup_extent(const core::RectF& work_area, float scale, Tool tool, std::uint64_t selection_count,
                               bool text_edit_open);

// A property popup closes on a change of tool; the more popup (Tools, Actions) survives it.
void close_property_popup(OpenPopup& popup);

}  // namespace brivanta::pin_property_bar
