#pragma once

#include <cstdint>

#include "annotation/style.hpp"
#include "annotation/tool.hpp"
#include "toolbar/property_buttons.hpp"
#include "ui/element.hpp"
#include "vector/arrow_geometry.hpp"

// The arrow tool's six looks: which one a style shows, what choosing one writes, and the small
// preview drawn by the document's own arrow geometry.
namespace brivanta::toolbar {

using vector::ArrowPreset;

inline constexpr std::uint8_t kArrowPresetCount = 6;

ArrowPreset current_arrow_preset(const annotation::AnnotationStyle& style);
// The head kind and ends of the preset; the dart also turns dashing off, the others keep it.
annotation::AnnotationStyle with_arrow_preset(annotation::AnnotationStyle style, ArrowPreset preset);
// The arrow-ends menu's choice (0 no head, 1 a head at the end, 2 both ends) written into the
// style. A dart is one-way: both ends turn it into the open head, and a dart that keeps a head
// loses its dashes (a dart cannot be dashed). True when the head is a dart afterwards.
bool choose_arrow_ends(std::uint8_t choice, annotation::AnnotationStyle& style);

// The element id of a preset's row.
std::string_view arrow_preset_id(ArrowPreset preset);

// A straight arrow of the style's preset across a w × h canvas, 3 pixels from either side,
// stroked 1.6 wide with filled heads, in the opaque 24-bit colour.
vector::VectorPath arrow_preset_geometry(const annotation::AnnotationStyle& style, float width, float height);
ui::Element arrow_preset_icon(const annotation::AnnotationStyle& style, float width, float height, std::uint32_t colour);

// The arrow-head strip's rows (open, solid, dart, in the heads' order): checked by the style's head,
// or all disabled with the hint while neither end has a head.
std::vector<PopupPanelRow> arrow_head_items(std::vector<PopupPanelRow> rows, bool no_ends, annotation::ArrowHead head);
// The region strip's rows (box, brush): the current mode is checked; the other says why it cannot
// be chosen for the fill tool or for objects already drawn.
std::vector<PopupPanelRow> region_mode_items(std::vector<PopupPanelRow> rows, bool brush, annotation::Tool tool,
                                             std::uint64_t selection_count);

}  // namespace brivanta::toolbar
