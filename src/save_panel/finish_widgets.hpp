#pragma once

#include <cstdint>
#include <string>

#include "save_panel/panel_palette.hpp"
#include "ui/element.hpp"

// The two small widgets of the finish rail: one segment of a two-way choice and a colour swatch.
// Their click handlers are attached by the caller.
namespace brivanta::save_panel {

ui::Element finish_option_button(const std::string& id, std::string label, bool selected, const PanelPalette& palette);

// A 26 × 26 circle showing `argb` (0xAARRGGBB) over the hover colour, so a translucent colour shows.
ui::Element finish_color_swatch(const std::string& id, std::uint32_t argb, bool selected, const PanelPalette& palette);

// 0xAARRGGBB as an element colour.
ui::Rgba argb_color(std::uint32_t argb);

}  // namespace brivanta::save_panel
