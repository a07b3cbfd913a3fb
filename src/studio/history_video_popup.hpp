#pragma once

#include <filesystem>
#include <optional>

#include "clipboard/clipboard_write.hpp"
#include "main_window/history_video_popup.hpp"

namespace brivanta::studio {

// The History page's media popup: the video viewer's popup, which the main window cannot include
// itself. It copies frames through `clipboard` and records what it played in `recent_file`.
main_window::OpenHistoryVideoPopup popup_history_video(clipboard::ClipboardKeeper clipboard,
                                                       std::optional<std::filesystem::path> recent_file);

}  // namespace brivanta::studio
