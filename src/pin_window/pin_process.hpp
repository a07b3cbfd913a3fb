#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/environment.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "pin_window/pin_context.hpp"
#include "pin_window/pin_host.hpp"
#include "ui/app.hpp"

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
    // The process environment, for the OCR engine.
    core::Environment environment;
};

core::Result<void> run_pin_process(const PinProcessRequest& request, PinProcessServices services);

// The pin services of an application that did not start as a pin process (a capture process
// pinning its capture): the workspace, settings and chrome every pin window reads.
void install_pin_context(ui::App& app, const PinProcessServices& services);

// A capture handed over to a pin in the capture's own application: the image stands exactly where
// its pixels were on the desktop, and `presented` hears of the pin's first presentation.
struct CapturePinRequest {
    std::shared_ptr<const image::BgraImage> image;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::function<void(core::Result<ui::WindowHandle>)> presented;
};
core::Result<void> open_capture_pin(ui::App& app, const PinProcessServices& services, CapturePinRequest request);

} // namespace brivanta::pin_window
