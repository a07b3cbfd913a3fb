#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolbar/toolbar_icons.hpp"
#include "ui/app.hpp"
#include "ui/element.hpp"

// The one look of every image tool window: its palette for the light or dark theme, and pure
// builders of the root, the sidebar, the preview stage, labelled rows, groups, choice groups, − / +
// steppers, placeholders and the status bar. Nothing here keeps state; the caller
// adds children, ids and handlers where a builder leaves them open.
namespace brivanta::tools {

// 0xRRGGBB colours, drawn opaque.
struct ToolWindowPalette {
    std::uint32_t window_background, panel, selected_background, border, subtle_background, row_hover, on_accent,
        theme_background, text, secondary_text, faint, hover, accent, danger;
};

ToolWindowPalette tool_window_palette(bool light);
// The palette of the app's current theme; views take it at every render, so a theme change
// shows at the next frame.
ToolWindowPalette fill_tool_window_palette(ui::App& app);

enum class ToolStatusKind : std::uint8_t { Idle = 0, Working = 1, Done = 2, Error = 3 };

ui::Element build_tool_window_root(const ToolWindowPalette& palette);
ui::Element build_tool_sidebar(std::string id, const ToolWindowPalette& palette);
ui::Element build_tool_preview_stage(const ToolWindowPalette& palette);
// An empty or waiting stage: the icon, faint, above the text.
ui::Element build_tool_placeholder(toolbar::ToolbarIcon icon, std::string text, const ToolWindowPalette& palette);
ui::Element build_tool_label_row(std::string label, const ToolWindowPalette& palette);
ui::Element build_tool_group_title(std::string title, const ToolWindowPalette& palette);
ui::Element build_tool_title_text(std::string text, const ToolWindowPalette& palette);
ui::Element build_tool_hint_text(std::string text, const ToolWindowPalette& palette);
ui::Element build_tool_caption_row(const ToolWindowPalette& palette);
// A row of a list: its 1-based `number` as a badge, the leading element (a thumbnail), and the
// title over an optional subtitle, each cut with an ellipsis on one line.
ui::Element build_tool_numbered_row(std::string id, std::size_t number, ui::Element leading, std::string title,
                                    std::optional<std::string> subtitle, const ToolWindowPalette& palette);
ui::Element build_tool_status_bar(std::string message, ToolStatusKind kind, std::vector<ui::Element> actions,
                                  const ToolWindowPalette& palette);

// A segmented choice: one button per label, the one at `selected` drawn chosen; while enabled a
// click gives its index to `on_select`, while disabled the buttons are faded and inert.
using ToolChoiceHandler = std::function<void(std::size_t index, ui::EventContext& cx)>;
ui::Element build_tool_choice_group(const std::string& prefix, const std::vector<std::string>& labels,
                                    std::optional<std::size_t> selected, bool enabled, const ToolWindowPalette& palette,
                                    ToolChoiceHandler on_select);

// "−" for index 0, "+" for index 1; the caller attaches the click to an enabled button only.
ui::Element build_tool_step_button(const std::string& prefix, int index, bool enabled, const ToolWindowPalette& palette);
// − value +: `on_step` gets −1 for "−" and +1 for "+", only from an enabled button.
using ToolStepHandler = std::function<void(int direction, ui::EventContext& cx)>;
ui::Element build_tool_stepper(const std::string& id, std::string value, bool minus_enabled, bool plus_enabled,
                               const ToolWindowPalette& palette, ToolStepHandler on_step);
// A labelled stepper of a value in −100..100 shown with its sign; "−" from −99 up, "+" up to 99.
ui::Element build_tool_signed_stepper(const std::string& id, std::string label, std::int16_t value, bool enabled,
                                      const ToolWindowPalette& palette, ToolStepHandler on_step);

// The signed stepper's value text, always with its sign: "+0", "+40", "-100".
std::string signed_step_text(std::int16_t value);

}  // namespace brivanta::tools
