#pragma once

#include <optional>
#include <string>
#include <vector>

// The shortcut help table: what the capture window's help overlay and the main window's help page
// list, in the interface language.
namespace brivanta::toolbar {

struct ShortcutHelpRow {
    std::vector<std::string> keys;  // one key cap each
    std::string description;
    friend bool operator==(const ShortcutHelpRow&, const ShortcutHelpRow&) = default;
};

// A pointer action or a letter with what it does ("V" and the Edit tool's name).
struct ShortcutGesturePair {
    std::string first;
    std::string second;
    friend bool operator==(const ShortcutGesturePair&, const ShortcutGesturePair&) = default;
};

struct ShortcutHelpEntry {
    std::optional<std::string> heading;
    std::vector<ShortcutHelpRow> rows;
    std::vector<ShortcutGesturePair> gestures;
};

struct ShortcutHelpSection {
    std::string title;
    std::vector<ShortcutHelpEntry> entries;
    std::optional<std::string> note;
};

// The six sections (getting started, capture, pins, long capture, recording, annotations and
// text). The two labels are the display texts of the region-capture and clipboard-pin bindings;
// they stand as the key caps of the global hotkeys.
std::vector<ShortcutHelpSection> shortcut_help_sections(const std::string& capture_label, const std::string& pin_label);

}  // namespace brivanta::toolbar
