#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/environment.hpp"
#include "core/error.hpp"
#include "pin_window/pin_context.hpp"
#include "pin_window/pin_host.hpp"

// The one entry of a pin process: prepares the process, runs the UI application with the mode the
// command line chose, and ends when the last pin window closed. A failing mode stores its message
// in the error slot; the entry hands it back, and the program exits with status 1.
namespace brivanta::pin_window {

struct PinProcessRequest {
    // "--pin-file", "--pin-edit-file", "--pin-clipboard", "--pin-record", "--pin-restore",
    // "--pin-session-restore" (compared literally).
    std::string label;
    std::optional<std::filesystem::path> file;
    // `--at`: the window's top-left corner; the cursor position when none.
    std::optional<std::pair<std::int32_t, std::int32_t>> position;
    std::optional<std::string> record_id;
};

// What the program hands the pin process beside the request.
struct PinProcessServices {
    std::filesystem::path data_dir;
    std::filesystem::path runtime_dir;
    settings::SettingsPlaces places;
    clipboard::ClipboardKeeper clipboard;
    std::function<std::optional<std::filesystem::path>(const std::string& suggested_name)> choose_save_path;
    // Asks for an image to pin (the pin-file mode without a file); none when cancelled.
    std::function<std::optional<std::filesystem::path>()> choose_image;
    // The pin chrome, when the program has one.
    PinChromeFactory chrome;
};

core::Result<void> run_pin_process(const PinProcessRequest& request, PinProcessServices services);

} // namespace brivanta::pin_window
