#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/bilingual_text.hpp"

namespace brivanta::annotation {

// Every annotation tool and editing mode. One byte; the numbers are stored in presets and objects,
// so they are only ever appended to.
enum class Tool : std::uint8_t {
    Crop = 0,
    Edit = 1,
    Rectangle = 2,
    Ellipse = 3,
    Triangle = 4,
    Diamond = 5,
    Star = 6,
    Arrow = 7,
    Pen = 8,
    Mosaic = 9,
    Highlighter = 10,
    HighlighterRect = 11,
    Polyline = 12,
    Text = 13,
    Watermark = 14,
    Serial = 15,
    Blur = 16,
    MosaicBrush = 17,
    BlurBrush = 18,
    LocalFill = 19,
    Spotlight = 20,
    Eraser = 21,
    PixelEraser = 22,
    Lasso = 23,
    SmartMosaic = 24,
};

inline constexpr std::uint8_t kToolCount = 25;

// The display name pair of a tool byte; 0 and bytes beyond the table give "选区" / "Selection".
// The caller picks the interface language's half at the point of display.
core::BilingualText tool_display_name(std::uint8_t tool);

// The identifier under which settings files store a tool; none for Crop, Edit, SmartMosaic and
// bytes beyond the table.
std::optional<std::string_view> tool_stored_id(std::uint8_t tool);

// The tool with a stored identifier, for readers of stored tools.
std::optional<Tool> tool_from_stored_id(std::string_view id);

// Orders tools by stored identifier (tools without one first, equal among themselves); the
// comparison of the stable sort that orders per-tool entries.
bool tool_id_less(Tool a, Tool b);

// Tool classes the object model branches on.
bool is_object_tool(Tool tool);
bool is_box_sized_tool(Tool tool);   // without effect regions for Mosaic and Blur
bool is_text_sized_tool(Tool tool);  // Text, Watermark, Serial
bool is_composite_effect_tool(Tool tool);
bool is_closed_shape_tool(Tool tool);
bool is_highlighter_family(Tool tool);

}  // namespace brivanta::annotation
