#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include "clipboard/clipboard_write.hpp"
#include "core/error.hpp"

// The video viewer's own window: one 960 × 640 window centred on the primary display, playing
// the first of the given videos; the call returns once the window closed.
namespace brivanta::viewer {

struct VideoViewerServices {
    clipboard::ClipboardKeeper clipboard;
    std::optional<std::filesystem::path> recent_file;  // "video-recent.json", none when unusable
};

core::Result<void> open_video_viewer(const std::vector<std::filesystem::path>& paths, VideoViewerServices services);

}  // namespace brivanta::viewer
