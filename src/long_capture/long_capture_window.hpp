#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "core/error.hpp"
#include "core/geometry.hpp"
#include "image/bgra_image.hpp"
#include "long_clip/long_capture_session.hpp"
#include "ui/app.hpp"

namespace brivanta::long_capture {

// Where a finished long image goes; the program wires them (clipboard, pins, the save folder).
struct LongCaptureOutputs {
    std::function<core::Result<void>(const image::BgraImage&)> copy;
    std::function<core::Result<void>(ui::App&, image::BgraImage, const core::DesktopRect& beside)> pin;
    std::function<core::Result<void>(const image::BgraImage&)> save;
    // A copied long image also goes into the capture history (away from the UI thread).
    std::function<core::Result<void>(const image::BgraImage&)> add_to_history;
    // The save panel over the image, opened by the long-image editor: `finished` gets the saved
    // file's notice, or nothing when the panel was cancelled.
    std::function<core::Result<void>(ui::App&, std::shared_ptr<const image::BgraImage>,
                                     std::function<void(std::optional<core::BilingualText>)> finished)>
        save_panel;
    // The image editor over the finished long image (the long-image editor's Annotate).
    std::function<core::Result<void>(ui::App&, image::BgraImage)> annotate;
    // The clip editor over the image so far, given with its scroll axis; `finished` learns
    // whether the editor handed the image over (the capture ends) or was left to keep capturing.
    std::function<core::Result<ui::WindowHandle>(ui::App&, image::BgraImage, bool horizontal,
                                                 std::function<void(bool handed_over)> finished)>
        clip_editor;
};

struct LongCaptureStart {
    core::DesktopRect area;
    long_clip::LongCaptureConfig config;
    LongCaptureOutputs outputs;
    // Auto-scroll starts with the capture.
    bool auto_scroll = false;
};

// Opens the long-capture panel beside the area, frames the area and starts capturing: the user
// scrolls (or lets auto-scroll), watches the growing image, and ends with Enter (copy), S (save),
// P (pin), E (the long-image editor) or X (the clip editor), the capture paused meanwhile, or Esc
// (cancel).
core::Result<ui::WindowHandle> open_long_capture(ui::App& app, LongCaptureStart start);
// The running capture's status as the panel last read it; none once the panel is gone.
std::optional<long_clip::LongSnapshot> long_capture_snapshot(ui::App& app, ui::WindowHandle panel);
// The long-image editor or the clip editor the panel opened, while it is open.
std::optional<ui::WindowHandle> long_capture_editor(ui::App& app, ui::WindowHandle panel);

// The panel's rectangle: beside the area on the side with more room, within the desktop.
core::DesktopRect long_panel_rect(const core::DesktopRect& area, const core::DesktopRect& desktop);

}  // namespace brivanta::long_capture
