#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "capture_view/pin_handover.hpp"
#include "clipboard/placement.hpp"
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
    // None with "--pin-file" or "--pin-edit-file": the user picks it.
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
    // The save panel's text fields (pin "Save as").
    std::function<save_panel::TextFieldFactory(bool light)> save_fields;
    // The pin chrome, when the program has one.
    PinChromeFactory chrome;
    // The process environment, for the OCR engine.
    core::Environment environment;
    // The image editor for a pin's copy, and whether an editor window keeps the process running.
    PinEditorOpener open_editor;
    std::function<bool(ui::App&)> others_open;
};

core::Result<void> run_pin_process(const PinProcessRequest& request, PinProcessServices services);

// The pin services of an application that did not start as a pin process (a capture process
// pinning its capture): the workspace, settings and chrome every pin window reads.
void install_pin_context(ui::App& app, const PinProcessServices& services);

// A capture pin on screen for the first time: its window and the frame serial it presented.
struct ShownCapturePin {
    ui::WindowHandle handle;
    capture_view::CaptureWindowIdentity window;
    std::uint64_t presented_serial = 0;
};

// Opens a clipboard image where its copy says it stood: beside a long capture's scrolled area, or
// over its own rectangle (a scale of at least 0.999 opens pixel for pixel where a monitor shows
// it), or at a smaller scale at its place; the last two without a shadow.
core::Result<void> open_clipboard_pin_at_placement(ui::App& app, image::BgraImage image,
                                                   const clipboard::ClipboardPlacement& placement);

// A capture handed over to a pin in the capture's own application: the image stands exactly where
// its pixels were on the desktop (at (x, y) the top-left corner of its finish frame, when it has
// one), and `presented` hears of the pin's first presentation and says whether the capture took
// it; a pin it did not take is hidden and removed with its record. With a document the image is
// the capture's plain pixels and the drawing stays editable on the pin, over the capture it came
// from.
struct CapturePinRequest {
    std::shared_ptr<const image::BgraImage> image;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::optional<pin::WireRasterDocument> document;
    std::shared_ptr<const pin::PinCaptureSource> source;
    // The frame the capture wore, which the pin draws around the image.
    std::optional<selection_finish::SelectionFinishStyle> finish;
    std::function<bool(core::Result<ShownCapturePin>)> presented;
};
core::Result<void> open_capture_pin(ui::App& app, const PinProcessServices& services, CapturePinRequest request);

// The capture window's hand-over as a pin request: the editable drawing over the area's own pixels
// when the capture offers it, else the rendered picture (annotations, crop or lasso), with the
// capture's finish style, framed around the area so that the pixels stay where they were on the
// desktop (`pin::capture_pin_content`, whose refusals are the answer). `report` hears the pin's
// answer.
core::Result<CapturePinRequest> capture_pin_request(const capture_view::PinHandoffRequest& request,
                                                    capture_view::PinReport report);

} // namespace brivanta::pin_window
