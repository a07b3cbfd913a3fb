/*
 * Folds a tool list into toolbar slots and decides which tool a slot, a group button or a digit
 * key stands for. Static tables indexed by the numeric values of ToolGroup and Tool supply the
 * group members and the bilingual labels, so their row order has to follow the enums. Cycling
 * shares one piece of state, the caller's RememberedGroupTools: it starts out from no_group_tools,
 * is read when a group is shown or entered, and is written here only when a cycle wraps.
 */
#include "toolbar/toolbar_groups.hpp"

#include <algorithm>
#include <string>

#include "settings/ui_language.hpp"
#include "toolbar/toolbar_store.hpp"

namespace brivanta::toolbar {
namespace {

// These arrays have static storage, so the spans in the group table stay valid for the whole run.
// No tool is listed in two of them, which gives each tool at most one group.
constexpr std::array kShapes{Tool::Rectangle, Tool::Ellipse, Tool::Triangle, Tool::Diamond, Tool::Star};
constexpr std::array kLines{Tool::Arrow, Tool::Polyline};
constexpr std::array kMarkup{Tool::Pen, Tool::Highlighter, Tool::HighlighterRect, Tool::Spotlight};
constexpr std::array kText{Tool::Text, Tool::Serial, Tool::Watermark};
constexpr std::array kRedact{Tool::Mosaic, Tool::Blur, Tool::MosaicBrush, Tool::BlurBrush, Tool::LocalFill,
                             Tool::SmartMosaic};
constexpr std::array kErasers{Tool::PixelEraser, Tool::Eraser};

const std::array<ToolGroupInfo, kToolGroupCount>& group_table() {
    // Row n belongs to the ToolGroup of value n; reordering either side alone would give groups
    // the wrong members.
    static const std::array<ToolGroupInfo, kToolGroupCount> table{{
        {{"形状", "Shapes"}, "group-shape", "group-shape-menu", kShapes},
        {{"线条", "Lines"}, "group-line", "group-line-menu", kLines},
        {{"标记", "Markup"}, "group-mark", "group-mark-menu", kMarkup},
        {{"文字", "Text"}, "group-text", "group-text-menu", kText},
        {{"打码", "Redact"}, "group-mosaic", "group-mosaic-menu", kRedact},
        {{"橡皮擦", "Erasers"}, "group-eraser", "group-eraser-menu", kErasers},
    }};
    return table;
}

struct EntryRow {
    std::string_view id, zh, en;
};

// Indexed by the tool's numeric value. A missing row would still compile and leave an empty last
// entry, so a new tool needs its row at the matching position.
constexpr std::array<EntryRow, annotation::kToolCount> kEntries{{
    {"crop", "选区", "Selection"},
    {"edit", "鼠标 / 对象编辑 · Ctrl 点击多选 · 再次点击调整范围",
     "Pointer / edit objects · Ctrl+click to multi-select · click again to adjust the area"},
    {"rectangle", "矩形 · Shift 正方形", "Rectangle · Shift for square"},
    {"ellipse", "椭圆 · Shift 正圆", "Ellipse · Shift for circle"},
    {"triangle", "三角形 · Shift 等宽高", "Triangle · Shift for equal width and height"},
    {"diamond", "菱形 · Shift 正菱形", "Diamond · Shift for a square diamond"},
    {"star", "五角星 · Shift 等宽高", "Star · Shift for equal width and height"},
    {"arrow", "箭头 · Shift 吸附方向", "Arrow · Shift snaps direction"},
    {"pen", "画笔 · Shift 直线 · V 编辑笔迹", "Pen · Shift for straight line · V edits strokes"},
    {"mosaic", "马赛克", "Mosaic"},
    {"highlighter", "荧光笔", "Highlighter"},
    {"highlighter_rect", "高亮框", "Highlight box"},
    {"polyline", "折线", "Polyline"},
    {"text", "文字 · F2 编辑", "Text · F2 to edit"},
    {"watermark", "水印", "Watermark"},
    {"serial", "序号", "Number"},
    {"blur", "模糊", "Blur"},
    {"mosaic_brush", "打码笔", "Mosaic brush"},
    {"blur_brush", "模糊笔", "Blur brush"},
    {"local_fill", "局部颜色填充 · 周围背景取色", "Local fill · samples surrounding background"},
    {"spotlight", "聚光灯", "Spotlight"},
    {"eraser", "对象橡皮擦", "Object eraser"},
    {"pixel-eraser", "局部橡皮擦 · 滚轮改直径", "Pixel eraser · wheel changes diameter"},
    {"lasso", "套索裁剪 · Enter 应用", "Lasso crop · Enter applies"},
    {"smart-regions", "智能马赛克 · 点击切换 · 框选添加 · Ctrl+A 全选",
     "Smart mosaic · click toggles · drag adds · Ctrl+A selects all"},
}};

// Keeps the cycling order. The result is never empty, because the one group holding SmartMosaic
// has five other members, so callers may take front() unchecked.
std::vector<Tool> allowed_members(ToolGroup group, bool smart_mosaic_allowed) {
    std::vector<Tool> members;
    for (const auto tool : tool_group_info(group).members)
        if (tool != Tool::SmartMosaic || smart_mosaic_allowed) members.push_back(tool);
    return members;
}

}  // namespace

// The bounds-checked at() throws std::out_of_range for ToolGroup::None, whose value 6 is one past
// the last row.
const ToolGroupInfo& tool_group_info(ToolGroup group) { return group_table().at(static_cast<std::size_t>(group)); }

ToolGroup group_of_tool(Tool tool) {
    for (std::size_t g = 0; g < kToolGroupCount; ++g) {
        const auto& members = group_table()[g].members;
        if (std::find(members.begin(), members.end(), tool) != members.end()) return static_cast<ToolGroup>(g);
    }
    return ToolGroup::None;
}

RememberedGroupTools no_group_tools() {
    RememberedGroupTools tools;
    // A fresh std::array of bytes is uninitialised, and zero would not do as "unset" because it is
    // the value of a real tool.
    tools.fill(kNoRememberedTool);
    return tools;
}

std::vector<ToolbarSlot> fold_tools_into_groups(const std::vector<Tool>& tools, bool grouped) {
    std::vector<ToolbarSlot> slots;
    for (const auto tool : normalize_toolbar_tools(tools)) {
        const auto group = group_of_tool(tool);
        const auto slot = grouped && group != ToolGroup::None ? ToolbarSlot::of_group(group) : ToolbarSlot::of_tool(tool);
        // Later members of a group already placed add nothing: a cleaned list of Pen, Arrow,
        // Highlighter folds to Markup, Lines when grouped and stays three slots otherwise.
        if (std::find(slots.begin(), slots.end(), slot) == slots.end()) slots.push_back(slot);
    }
    return slots;
}

bool slot_contains_tool(ToolbarSlot slot, Tool tool) {
    if (!slot.is_group) return slot.tool() == tool;
    // Without the None check, a group slot holding None would match Crop, Edit and Lasso, for
    // which group_of_tool also returns None.
    return slot.group() != ToolGroup::None && group_of_tool(tool) == slot.group();
}

Tool slot_first_tool(ToolbarSlot slot) {
    return slot.is_group ? tool_group_info(slot.group()).members.front() : slot.tool();
}

Tool next_tool_in_group(ToolbarSlot slot, Tool current, RememberedGroupTools& remembered, bool smart_mosaic_allowed,
                        Tool fallback) {
    // With Lines, nothing remembered and Edit as fallback, repeated presses give Arrow, Polyline,
    // Edit and then Arrow again.
    if (!slot.is_group) return current == slot.tool() ? fallback : slot.tool();
    const auto members = allowed_members(slot.group(), smart_mosaic_allowed);
    auto& memory = remembered.at(slot.value);
    if (const auto at = std::find(members.begin(), members.end(), current); at != members.end()) {
        if (at + 1 == members.end()) {
            // Restarts the next cycle at the front; a remembered last member would otherwise come
            // back first and wrap again on the following press.
            memory = static_cast<std::uint8_t>(members.front());
            return fallback;
        }
        return *(at + 1);
    }
    // Reached when the current tool is outside the allowed members, which includes a current
    // SmartMosaic that is now disallowed. The stored byte is not checked against the group, so it
    // must be one of the group's tools or the unset value.
    const auto stored = static_cast<Tool>(memory);
    if (memory == kNoRememberedTool || (stored == Tool::SmartMosaic && !smart_mosaic_allowed)) return members.front();
    return stored;
}

Tool shown_group_tool(ToolGroup group, Tool current, const RememberedGroupTools& remembered,
                      bool smart_mosaic_allowed) {
    // Follows the same choice as entering the group in next_tool_in_group but never writes the
    // memory, so the button shows what its digit would select.
    const auto members = allowed_members(group, smart_mosaic_allowed);
    if (std::find(members.begin(), members.end(), current) != members.end()) return current;
    const auto memory = remembered.at(static_cast<std::size_t>(group));
    const auto stored = static_cast<Tool>(memory);
    if (memory == kNoRememberedTool || (stored == Tool::SmartMosaic && !smart_mosaic_allowed)) return members.front();
    return stored;
}

DigitKeyResult tool_for_digit_key(std::string_view key, const DigitKeyModifiers& modifiers, bool repeat,
                                  std::uint8_t availability, const std::vector<Tool>& tools, Tool current) {
    // The size test comes before key[0] is read, so an empty key is not handled rather than
    // indexed.
    if (availability > 1 || modifiers.ctrl || modifiers.alt || modifiers.shift || modifiers.platform ||
        modifiers.function || key.size() != 1 || key[0] < '0' || key[0] > '9')
        return {};
    // The digit counts as handled but changes nothing. Ignoring repeats matters because a held key
    // would otherwise flip between the tool and Edit.
    if (availability == 0 || repeat) return {DigitKeyOutcome::unchanged};
    if (key[0] == '0') return {DigitKeyOutcome::tool, Tool::Edit};
    const auto cleaned = normalize_toolbar_tools(tools);
    // '1' maps to index 0 and '9' to index 8, so a tenth tool has no digit; a digit past the end
    // of the cleaned list is handled without a change.
    const auto index = static_cast<std::size_t>(key[0] - '1');
    if (index >= cleaned.size()) return {DigitKeyOutcome::unchanged};
    const auto tool = cleaned[index];
    return {DigitKeyOutcome::tool, current == tool ? Tool::Edit : tool};
}

ToolbarEntryLabel toolbar_entry_label(Tool tool) {
    const auto& row = kEntries.at(static_cast<std::size_t>(tool));
    return {row.id, settings::pick_ui_text(row.zh, row.en)};
}

core::BilingualText toolbar_entry_text(Tool tool) {
    const auto& row = kEntries.at(static_cast<std::size_t>(tool));
    return {std::string(row.zh), std::string(row.en)};
}

std::string tool_label_with_detail(std::string_view label, std::optional<std::string_view> detail) {
    std::string out(label);
    // Only an absent detail drops the separator; a present but empty one still leaves " · " at the
    // end.
    if (detail) out.append(" · ").append(*detail);
    return out;
}

}  // namespace brivanta::toolbar
