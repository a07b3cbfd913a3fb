#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolbar/toolbar_groups.hpp"
#include "toolbar/toolbar_store.hpp"

// Which key selects a tool: its own letter and the digit of the toolbar button that holds it, and
// how tooltips say so.
namespace brivanta::toolbar {

// 0 while an image is edited in an image editor window, 1 in a live screen capture, 2 in a pin edit.
enum class KeyMode : std::uint8_t { ImageEditor = 0, ScreenCapture = 1, PinEdit = 2 };

struct ToolKeyHint {
    std::optional<std::string_view> letter;
    bool has_digit = false;
    std::uint8_t digit = 0;
    bool cycles = false;
    friend bool operator==(const ToolKeyHint&, const ToolKeyHint&) = default;
};

std::optional<std::string_view> tool_key_letter(KeyMode mode, Tool tool);
ToolKeyHint tool_key_hint(Tool tool, KeyMode mode, const ToolbarConfig& config);
std::string label_with_key_hint(std::string_view label, const ToolKeyHint& hint);
std::string group_button_tooltip(std::string_view text, ToolGroup group, Tool tool, KeyMode mode,
                                 const ToolbarConfig& config);
std::vector<std::string_view> group_key_letters(std::span<const Tool> tools, KeyMode mode);

}  // namespace brivanta::toolbar
