#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "capture_view/capture_view.hpp"
#include "toolbar/key_hints.hpp"
#include "toolbar/shortcut_help.hpp"
#include "toolbar/toolbar_groups.hpp"
#include "ui/element.hpp"

// The capture window's help overlay: the current toolbar's shortcuts, the program's commands and
// workflows, and one line on what can be done right now. It holds no state of its own: it is
// built afresh from the capture view on every frame while the view's popup is the help.
namespace brivanta::capture_window {

// The version the help text names.
inline constexpr std::string_view kHelpVersion = "0.4.18";

// "Lumetra <version>", then each section: its title after a blank line, each entry's heading, its
// rows ("keys / keys  description"), its gesture pairs four to a line, and the section's note.
std::string format_shortcut_help_text(std::string_view version, const std::vector<toolbar::ShortcutHelpSection>& sections);
// The same over the shortcut table for the two global hotkeys' labels.
std::string build_shortcut_help_text(std::string_view version, const std::string& capture_label,
                                     const std::string& pin_label);

// The help text cut into rows at each line break (a carriage return that ends a line dropped);
// an empty line is a spacer (none).
std::vector<std::optional<std::string>> help_text_rows(std::string_view text);

// One row per toolbar button, in order: a tool's toolbar label, or a group's label for the member
// it shows (the current tool when it belongs to the group, else the group's remembered tool, else
// its first member; SmartMosaic only in a plain desktop capture).
std::vector<std::string> help_toolbar_rows(annotation::Tool current, const toolbar::ToolbarConfig& config,
                                           const toolbar::RememberedGroupTools& remembered, toolbar::KeyMode mode);
std::string help_tool_label(annotation::Tool tool, toolbar::KeyMode mode, const toolbar::ToolbarConfig& config);

struct CaptureHelpInput {
    ui::Bounds rect;  // window logical pixels
    toolbar::ToolbarConfig config;
    toolbar::RememberedGroupTools remembered = toolbar::no_group_tools();
    // The display labels of the region-capture and clipboard-pin bindings.
    std::string capture_label;
    std::string pin_label;
    std::function<void()> close;
};

// The panel ("capture-help") at the input's rectangle: header with the close button, the current
// tool, the state line, the scrolled sections and the footer.
ui::Element render_capture_help(const capture_view::CaptureView& view, CaptureHelpInput input);

}  // namespace brivanta::capture_window
