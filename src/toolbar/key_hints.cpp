/*
 * Works out which keys select a tool and puts them into labels and tooltips. A hint combines a
 * fixed letter for the tool with a digit that depends on the toolbar configuration and the key
 * mode. The text builders take these hints as they are, so a change to the numbering in
 * tool_key_hint shows in the labels as well.
 */
#include "toolbar/key_hints.hpp"

#include <algorithm>

#include "settings/ui_language.hpp"

namespace brivanta::toolbar {
namespace {

std::string_view cycles_word() { return settings::pick_ui_text(" 轮换", " cycles"); }

}  // namespace

// The returned views point at string literals and stay valid. An entry may be a chord: Eraser has
// Shift+E because plain E belongs to PixelEraser.
std::optional<std::string_view> tool_key_letter(KeyMode mode, Tool tool) {
    switch (tool) {
        case Tool::Edit: return "V";
        case Tool::Mosaic: return "M";
        case Tool::Highlighter: return "H";
        case Tool::Polyline: return "P";
        case Tool::Text: return "X";
        case Tool::Serial: return "N";
        case Tool::Blur: return "B";
        case Tool::Eraser: return "Shift+E";
        case Tool::PixelEraser: return "E";
        case Tool::Spotlight:
            if (mode == KeyMode::PinEdit) return std::nullopt;
            return "S";
        case Tool::Lasso:
            if (mode == KeyMode::PinEdit) return std::nullopt;
            return "O";
        default: return std::nullopt;
    }
}

// Edit has the digit 0 in every mode. Other tools are numbered from 1 by their place, counted per
// tool in a pin edit and per toolbar slot elsewhere.
ToolKeyHint tool_key_hint(Tool tool, KeyMode mode, const ToolbarConfig& config) {
    ToolKeyHint hint{tool_key_letter(mode, tool)};
    if (tool == Tool::Edit) {
        hint.has_digit = true;
        hint.digit = 0;
        hint.cycles = mode != KeyMode::PinEdit;
        return hint;
    }
    if (mode == KeyMode::PinEdit) {
        const auto tools = normalize_toolbar_tools(config.tools);
        const auto at = std::find(tools.begin(), tools.end(), tool);
        const auto p = at - tools.begin();
        // Only nine digits remain, so the tenth tool gets none. The third tool has p = 2 and digit
        // 3.
        hint.has_digit = at != tools.end() && p < 9;
        if (hint.has_digit) hint.digit = static_cast<std::uint8_t>(p + 1);
        return hint;
    }
    // Leaves before the slot search, so this tool shows no digit in an image editor even if a slot
    // holds it.
    if (tool == Tool::SmartMosaic && mode == KeyMode::ImageEditor) return hint;
    const auto slots = fold_tools_into_groups(config.tools, config.grouped);
    const auto at = std::find_if(slots.begin(), slots.end(), [&](ToolbarSlot slot) { return slot_contains_tool(slot, tool); });
    const auto i = at - slots.begin();
    if (at != slots.end() && i < 9) {
        hint.has_digit = true;
        hint.digit = static_cast<std::uint8_t>(i + 1);
        // The members of a group slot share its digit, which is why the hint is marked as cycling.
        hint.cycles = at->is_group;
    }
    return hint;
}

// Letter M with digit 3 gives "Label · M / 3", or "Label · M · 3 cycles" in English for a group;
// without a letter the plain digit follows " · ".
std::string label_with_key_hint(std::string_view label, const ToolKeyHint& hint) {
    std::string out(label);
    const auto digit = std::to_string(hint.digit);
    if (hint.letter) out.append(" · ").append(*hint.letter);
    if (!hint.has_digit) return out;
    if (hint.cycles)
        out.append(" · ").append(digit).append(cycles_word());
    else
        out.append(hint.letter ? " / " : " · ").append(digit);
    return out;
}

// Keeps the order of `tools` and leaves out those without a letter in this mode, so the result can
// be shorter than the input or empty.
std::vector<std::string_view> group_key_letters(std::span<const Tool> tools, KeyMode mode) {
    std::vector<std::string_view> letters;
    for (const auto tool : tools) {
        if (tool == Tool::SmartMosaic && mode != KeyMode::ScreenCapture) continue;
        if (const auto letter = tool_key_letter(mode, tool)) letters.push_back(*letter);
    }
    return letters;
}

std::string group_button_tooltip(std::string_view text, ToolGroup group, Tool tool, KeyMode mode,
                                 const ToolbarConfig& config) {
    const auto& info = tool_group_info(group);
    std::string part = settings::pick_ui_text_pair(info.label);
    // The digit is added only for a cycling hint; in a pin edit no hint cycles, so the group's
    // label stands without it.
    if (const auto hint = tool_key_hint(tool, mode, config); hint.has_digit && hint.cycles)
        part.append(" · ").append(std::to_string(hint.digit)).append(cycles_word());
    std::string letters;
    for (const auto letter : group_key_letters(info.members, mode)) {
        if (!letters.empty()) letters.append(" / ");
        letters.append(letter);
    }
    const bool english = settings::ui_language_is_english();
    std::string out(text);
    // Without letters the bracket closes right after the label part, so no empty key list appears.
    if (letters.empty()) return out.append(english ? " (" : "（").append(part).append(english ? ")" : "）");
    return out.append(english ? " (" : "（")
        .append(part)
        .append(english ? " · Group keys " : " · 组内 ")
        .append(letters)
        .append(english ? ")" : "）");
}

}  // namespace brivanta::toolbar
