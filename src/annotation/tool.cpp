/*
 * Answers questions about a tool's names, stored identifier and classes from a single constant
 * table whose row index is the tool's number. Functions taking a raw byte and the class tests
 * check the range before reading a row, so an unknown number gets a fallback answer. The
 * identifier lookup runs the same table in reverse, and the ordering builds on the identifiers.
 */
#include "annotation/tool.hpp"

#include <array>

namespace brivanta::annotation {

namespace {

// Class memberships the object model branches on.
enum ToolClass : std::uint8_t {
    // Each class is a separate bit so that a row can combine several; the classes byte has room
    // for eight.
    kObject = 1 << 0,
    kBoxSized = 1 << 1,
    kTextSized = 1 << 2,
    kCompositeEffect = 1 << 3,
    kClosedShape = 1 << 4,
    kHighlighterFamily = 1 << 5,
};

// Rows must stand in the order of the Tool enum: the text row is at index 13 because Tool::Text is
// 13. A new tool needs its enum value, its row and a higher kToolCount together; a forgotten last
// row would still compile, with null names and no classes.
struct ToolRow {
    std::string_view stored_id;  // empty: none
    const char* zh;
    const char* en;
    std::uint8_t classes;
};

// One table, indexed by the tool byte, so names, identifiers and classes cannot drift apart.
constexpr std::array<ToolRow, kToolCount> kTools{{
    {"", "选区", "Selection", 0},
    {"", "编辑", "Edit", 0},
    {"rectangle", "矩形", "Rectangle", kObject | kBoxSized | kClosedShape},
    {"ellipse", "椭圆", "Ellipse", kObject | kBoxSized | kClosedShape},
    {"triangle", "三角形", "Triangle", kObject | kBoxSized | kClosedShape},
    {"diamond", "菱形", "Diamond", kObject | kBoxSized | kClosedShape},
    {"star", "五角星", "Star", kObject | kBoxSized | kClosedShape},
    {"arrow", "箭头", "Arrow", kObject},
    {"pen", "画笔", "Pen", kObject},
    {"mosaic", "马赛克", "Mosaic", kObject | kBoxSized | kCompositeEffect},
    {"highlighter", "荧光笔", "Highlighter", kObject | kHighlighterFamily},
    {"highlighterRect", "高亮框", "Highlight box", kObject | kBoxSized | kHighlighterFamily},
    {"polyline", "折线", "Polyline", kObject | kClosedShape},
    {"text", "文字", "Text", kObject | kTextSized},
    {"watermark", "水印", "Watermark", kObject | kTextSized},
    {"serial", "序号", "Number", kObject | kTextSized},
    {"blur", "模糊", "Blur", kObject | kBoxSized | kCompositeEffect},
    {"mosaicBrush", "打码笔", "Mosaic brush", kObject},
    {"blurBrush", "模糊笔", "Blur brush", kObject},
    {"localFill", "填充", "Fill", kObject},
    {"spotlight", "聚光灯", "Spotlight", kObject | kBoxSized},
    {"eraser", "对象橡皮擦", "Object eraser", 0},
    {"pixelEraser", "局部橡皮擦", "Pixel eraser", kObject},
    {"lasso", "套索裁剪", "Lasso crop", 0},
    {"", "智能马赛克", "Smart mosaic", 0},
}};

// A Tool cast from a byte beyond the table belongs to no class.
bool in_class(Tool tool, ToolClass tool_class) {
    const auto value = static_cast<std::uint8_t>(tool);
    return value < kToolCount && (kTools[value].classes & tool_class) != 0;
}

}  // namespace

core::BilingualText tool_display_name(std::uint8_t tool) {
    const ToolRow& row = tool < kToolCount ? kTools[tool] : kTools[0];
    return {row.zh, row.en};
}

std::optional<std::string_view> tool_stored_id(std::uint8_t tool) {
    // The range test must come first, since the second operand reads the table. The returned view
    // refers to a string literal and stays valid for the whole run.
    if (tool >= kToolCount || kTools[tool].stored_id.empty()) return std::nullopt;
    return kTools[tool].stored_id;
}

std::optional<Tool> tool_from_stored_id(std::string_view id) {
    for (std::uint8_t i = 0; i < kToolCount; ++i) {
        // The match is exact and case-sensitive. Skipping rows without an identifier keeps an
        // empty id from matching Crop.
        if (!kTools[i].stored_id.empty() && kTools[i].stored_id == id) return static_cast<Tool>(i);
    }
    return std::nullopt;
}

bool tool_id_less(Tool a, Tool b) {
    const auto ia = tool_stored_id(static_cast<std::uint8_t>(a));
    const auto ib = tool_stored_id(static_cast<std::uint8_t>(b));
    // Testing b first makes two tools without identifiers compare false both ways, as a sort needs
    // for equal elements. Crop against Arrow passes this test and returns true at the next.
    if (!ib) return false;
    if (!ia) return true;
    // string_view compares byte by byte with a proper prefix first.
    return *ia < *ib;
}

bool is_object_tool(Tool tool) { return in_class(tool, kObject); }
bool is_box_sized_tool(Tool tool) { return in_class(tool, kBoxSized); }
bool is_text_sized_tool(Tool tool) { return in_class(tool, kTextSized); }
// True for Mosaic and Blur; their brush counterparts are object tools without this class.
bool is_composite_effect_tool(Tool tool) { return in_class(tool, kCompositeEffect); }
bool is_closed_shape_tool(Tool tool) { return in_class(tool, kClosedShape); }
bool is_highlighter_family(Tool tool) { return in_class(tool, kHighlighterFamily); }

}  // namespace brivanta::annotation
