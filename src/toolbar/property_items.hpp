#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "annotation/tool.hpp"

// Which controls the property bar shows for a tool or a selection, at compaction levels 0 (every
// option in full) to 3 (ordinary options folded into one Style menu), and how they wrap into rows.
namespace brivanta::toolbar {

using annotation::Tool;

struct PropertyBarRequest {
    std::uint64_t selection_count = 0;
    std::uint64_t radius_capable_count = 0;
    Tool tool = Tool::Edit;
    bool rotatable = false;
    bool single_text = false;
    bool single_arrow = false;
    bool radius_capable = false;
    bool object_actions_suppressed = false;
};

// The request `measure_property_bar` sizes the bar with: `count` objects of `tool`.
PropertyBarRequest measuring_request(Tool tool, std::uint64_t count);

enum class PropertyItemKind : std::uint8_t {
    SelectionCount = 0, WatermarkText, ColorPalette, ColorMenu, StrokeWidth, BorderWidth, FontSize, Opacity, Dim,
    BlockSize, BrushSize, FillMode, FillModeMenu, LineStyle, LineStyleMenu, ArrowStyle, ArrowStyleMenu,
    StraightenArrow, SmoothPolyline, ClosedFill, DeletePoint, KeepCorners, HighlighterBlend, HighlighterBlendMenu,
    HighlighterShape, HighlighterShapeMenu, CornerRadius, FontFamily, TextStyleToggles, BoldToggle, TextStyleMenu,
    TextAlign, TextOutline, TextBackground, BoldButton, WatermarkAngle, EffectKind, RegionMode, SmartEffect,
    SmartRedact, SmartDone, ApplyLasso, ClearLasso, Hint, StyleMenu, EditText, RotationAngle, ArrangeMenu,
    DeleteObject,
};

enum class PropertyHintKind : std::uint8_t {
    SmartRegions = 0, PixelEraser = 1, ObjectEraser = 2, Lasso = 3, CancelLasso = 4, RadiusApplies = 5, NoRadius = 6
};

struct PropertyHint {
    PropertyHintKind kind = PropertyHintKind::SmartRegions;
    std::uint64_t applicable = 0;  // m of "applies to m/n"
    std::uint64_t selected = 0;    // n
    friend bool operator==(const PropertyHint&, const PropertyHint&) = default;
};

// One item with its payload: the count of SelectionCount, the wide flag of WatermarkText, the
// opacity flag of ColorPalette and ColorMenu, the hint of Hint.
struct PropertyItem {
    PropertyItemKind kind = PropertyItemKind::SelectionCount;
    std::uint64_t count = 0;
    bool flag = false;
    PropertyHint hint;
    friend bool operator==(const PropertyItem&, const PropertyItem&) = default;
};

enum class PropertyGroupTag : std::uint8_t { Leading = 0, ColorAndSizes = 1, ToolOptions = 2, ObjectActions = 3 };

struct PropertyEntry {
    PropertyGroupTag tag = PropertyGroupTag::Leading;
    PropertyItem item;
    friend bool operator==(const PropertyEntry&, const PropertyEntry&) = default;
};

struct ToolPropertyGroup {
    std::vector<PropertyItem> full;
    std::vector<PropertyItem> compact;
    bool kept_at_level3 = false;
};

std::vector<ToolPropertyGroup> tool_property_groups(const PropertyBarRequest& request);
std::vector<PropertyItem> tool_property_items(const PropertyBarRequest& request);
std::vector<PropertyEntry> build_property_entries(const PropertyBarRequest& request, std::uint8_t level);
void append_object_actions(const PropertyBarRequest& request, std::vector<PropertyEntry>& entries);

// The width the selection bar reserves for a label: the text shaped as one run in the interface
// font at 12 pixels, rounded up, plus 1.
float measure_text_width(std::string_view text);
// The property bar's estimate of a text: the sum of its characters' advances from a fixed table
// (printable ASCII by the table, "°" 0.408 and "·" 0.241 of the size, characters above U+2E7F the
// full size, any other 0.6), so that the bar's size and compaction never depend on the fonts a
// system has installed, and the bar is measured without laying out text.
float estimate_text_width(std::string_view text, float font_size);
// The widest of the labels' estimates at the 12 px interface font, rounded up to a whole pixel.
float measure_label_width(std::initializer_list<std::string_view> labels);
float opacity_sample_width();
std::string_view radius_mixed_label();
std::string_view radius_all_corners_label();
std::string property_hint_text(const PropertyHint& hint);
float property_item_width(const PropertyItem& item);

// A row cell: a separator, or the index of an entry.
struct PropertyCell {
    bool separator = false;
    std::size_t entry = 0;
    friend bool operator==(const PropertyCell&, const PropertyCell&) = default;
};
using PropertyRow = std::vector<PropertyCell>;
std::vector<PropertyRow> layout_property_rows(const std::vector<PropertyEntry>& entries, float available_width);

}  // namespace brivanta::toolbar
