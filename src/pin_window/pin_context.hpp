#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "clipboard/clipboard_write.hpp"
#include "core/environment.hpp"
#include "settings/preferences.hpp"

// What every pin window of a process shares: its data folders, the clipboard keeper and the
// choices the settings make for pins. An app global, set by the pin process entry.
namespace brivanta::pin_window {

struct PinContext {
    std::filesystem::path data_dir;
    settings::SettingsPlaces places;
    clipboard::ClipboardKeeper clipboard;
    // The workspace root ("pin-workspace" in the data directory).
    std::filesystem::path workspace_root;
    // The runtime folder that holds the control sockets.
    std::filesystem::path runtime_dir;
    // Asks the user for a file to save to (the suggested file name given); none when cancelled
    // or when the process has no way to ask.
    std::function<std::optional<std::filesystem::path>(const std::string& suggested_name)> choose_save_path;
    // 0 image top-left, 1 pointer, 2 image centre.
    std::uint8_t zoom_anchor = 1;
    bool restore_closed_pins = true;
    // What the OCR engine reads of the process environment (its asset folder).
    core::Environment environment;
};

} // namespace brivanta::pin_window
