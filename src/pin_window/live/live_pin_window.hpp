#pragma once

#include <filesystem>

#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "pin_window/live/live_pin_source.hpp"
#include "ui/app.hpp"

// A live pin on screen: a small always-on-top window mirroring part of another program's window
// under a 26 px header (status text and "×"), with its action menu, its 200 ms refresh and its end
// (the final frame stored in its record, made static or closed). The rules live in
// `LivePinController`; this module is the window, the menu and the life around them.
namespace brivanta::pin_window {

struct LivePinRequest {
    LivePinSource source;
    // The capture selection and its frozen pixels (selection-sized).
    DesktopRect selection;
    image::BgraImage frozen;
    // The data directory whose pin workspace holds the live pin's record.
    std::filesystem::path data_directory;
    // Whether closed pins are kept (`restore_closed_pins`); a closed live pin's record goes otherwise.
    bool keep_closed = true;
};

// Checks the source and the selection, registers the record and shows the live pin. Each refusal
// leaves nothing behind: no window, no record lease.
core::Result<void> open_live_pin(ui::App& app, LivePinRequest request);

// True while a live pin of this process is open.
bool live_pin_window_open();

}  // namespace brivanta::pin_window
