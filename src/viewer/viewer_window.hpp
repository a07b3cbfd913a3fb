#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "clipboard/clipboard_write.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "image/metadata/color_facts.hpp"
#include "ui/app.hpp"

// The image viewer's own window: one 1000 × 720 window centred on the primary display, showing
// the file and its folder; the call returns once the window closed.
namespace brivanta::viewer {

// What the viewer window uses of the program around it.
struct ViewerServices {
    std::filesystem::path trash_directory;
    clipboard::ClipboardKeeper clipboard;
    // Opens the image editor on the shown pixels of the file with its crop at work; none when the
    // program offers no editor in this process.
    std::function<core::Result<void>(ui::App&, const image::BgraImage&, const std::filesystem::path&)> crop{};
    // Opens the image editor on the shown pixels and recognises their text there; none when the
    // program offers no editor in this process.
    std::function<core::Result<void>(ui::App&, const image::BgraImage&, const std::filesystem::path&)> ocr{};
    // Opens the image tools window on the shown pixels of the file, with what a save may keep of
    // its metadata; none when the program offers no tools in this process.
    std::function<core::Result<void>(ui::App&, const image::BgraImage&, const std::filesystem::path&,
                                     std::shared_ptr<const image::ExportSourceFacts>)>
        tools{};
    // Whether a window the viewer opened (an editor) keeps the process after the viewer closed.
    std::function<bool(ui::App&)> keeps_process{};
};

// Whether a viewer window of the app is open and not closing (the windows it opened end the
// process only after it).
bool image_viewer_window_open(ui::App& app);

core::Result<void> open_image_viewer(const std::optional<std::filesystem::path>& path, ViewerServices services);

}  // namespace brivanta::viewer
