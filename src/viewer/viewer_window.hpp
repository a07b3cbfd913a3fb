#pragma once

#include <filesystem>
#include <optional>

#include "clipboard/clipboard_write.hpp"
#include "core/error.hpp"

// The image viewer's own window: one 1000 × 720 window centred on the primary display, showing
// the file and its folder; the call returns once the window closed.
namespace brivanta::viewer {

// What the viewer window uses of the program around it.
struct ViewerServices {
    std::filesystem::path trash_directory;
    clipboard::ClipboardKeeper clipboard;
};

core::Result<void> open_image_viewer(const std::optional<std::filesystem::path>& path, ViewerServices services);

}  // namespace brivanta::viewer
