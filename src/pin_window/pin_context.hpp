#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "clipboard/clipboard_write.hpp"
#include "core/environment.hpp"
#include "save_panel/text_field_port.hpp"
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
    // The save panel's text fields in the light or dark palette; without it a pin's "Save as"
    // says it cannot open the panel.
    std::function<save_panel::TextFieldFactory(bool light)> save_fields;
    settings::PinZoomAnchor zoom_anchor = settings::PinZoomAnchor::pointer;
    bool restore_closed_pins = true;
    // What the OCR engine reads of the process environment (its asset folder).
    core::Environment environment;
};

} // namespace brivanta::pin_window
