#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "annotation/tool.hpp"
#include "core/bilingual_text.hpp"

// Tool groups: like tools folded into one toolbar button that shows the group's last-used tool and
// cycles through the group on its digit key; the entry id and label of every tool.
namespace brivanta::toolbar {

using annotation::Tool;

enum class ToolGroup : std::uint8_t { Shapes = 0, Lines = 1, Markup = 2, Text = 3, Redact = 4, Erasers = 5, None = 6 };

inline constexpr std::size_t kToolGroupCount = 6;
// The remembered-tool byte of a group that has none.
inline constexpr std::uint8_t kNoRememberedTool = annotation::kToolCount;

using RememberedGroupTools = std::array<std::uint8_t, kToolGroupCount>;

// One toolbar button of a configuration: a group or a single tool. Equal when both bytes are.
struct ToolbarSlot {
    bool is_group = false;
    std::uint8_t value = 0;

    static ToolbarSlot of_tool(Tool tool) { return {false, static_cast<std::uint8_t>(tool)}; }
    static ToolbarSlot of_group(ToolGroup group) { return {true, static_cast<std::uint8_t>(group)}; }
    Tool tool() const { return static_cast<Tool>(value); }
    ToolGroup group() const { return static_cast<ToolGroup>(value); }
    friend bool operator==(const ToolbarSlot&, const ToolbarSlot&) = default;
};

struct ToolGroupInfo {
    core::BilingualText label;
    std::string_view element_id;
    std::string_view menu_id;
    std::span<const Tool> members;  // cycling order, the first is the representative
};

// The row of a group; `group` must be below `ToolGroup::None`.
const ToolGroupInfo& tool_group_info(ToolGroup group);
// None for Crop, Edit, Lasso and bytes outside the tools.
ToolGroup group_of_tool(Tool tool);

// The last-used tool of each of the six tool groups, all unset.
RememberedGroupTools no_group_tools();

// Cleans the list, then one slot per tool, or per group when grouped; the first tool of a group
// fixes the group button's position.
std::vector<ToolbarSlot> fold_tools_into_groups(const std::vector<Tool>& tools, bool grouped);
bool slot_contains_tool(ToolbarSlot slot, Tool tool);
// The first tool a slot stands for: its tool, or its group's first member.
Tool slot_first_tool(ToolbarSlot slot);

// The tool a slot's digit selects: a single tool toggles to the fallback when current; a group
// cycles through its members (SmartMosaic only when allowed), then the fallback, rewriting the
// group's remembered tool to its first member when the cycle wraps.
Tool next_tool_in_group(ToolbarSlot slot, Tool current, RememberedGroupTools& remembered, bool smart_mosaic_allowed,
                        Tool fallback);

// The tool a group button shows: the current tool when it belongs to the group, else the group's
// remembered tool, else its first member.
Tool shown_group_tool(ToolGroup group, Tool current, const RememberedGroupTools& remembered,
                      bool smart_mosaic_allowed);

struct DigitKeyModifiers {
    bool ctrl = false, alt = false, shift = false, platform = false, function = false;
};

enum class DigitKeyOutcome : std::uint8_t { not_handled, unchanged, tool };
struct DigitKeyResult {
    DigitKeyOutcome outcome = DigitKeyOutcome::not_handled;
    Tool tool = Tool::Edit;
    friend bool operator==(const DigitKeyResult&, const DigitKeyResult&) = default;
};

// Digit keys while a pin is edited: the digits index the configured tools one by one.
// `availability` 0 or 1 only in a pin edit (0: the tools are not available now).
DigitKeyResult tool_for_digit_key(std::string_view key, const DigitKeyModifiers& modifiers, bool repeat,
                                  std::uint8_t availability, const std::vector<Tool>& tools, Tool current);

struct ToolbarEntryLabel {
    std::string_view id;
    std::string_view label;
};
// The element id and the interface-language label of a tool's toolbar entry.
ToolbarEntryLabel toolbar_entry_label(Tool tool);
core::BilingualText toolbar_entry_text(Tool tool);
std::string tool_label_with_detail(std::string_view label, std::optional<std::string_view> detail);

}  // namespace brivanta::toolbar
