#pragma once

#include <filesystem>

#include "clipboard/clipboard_write.hpp"
#include "core/error.hpp"
#include "main_window/history_video_player.hpp"
#include "main_window/history_video_popup.hpp"
#include "main_window/main_page.hpp"
#include "platform/file_dialog.hpp"
#include "ui/app.hpp"

namespace brivanta::main_window {

struct MainWindowServices {
    std::filesystem::path data_dir;
    std::filesystem::path runtime_dir; // the pins' control sockets
    std::filesystem::path trash_dir;
    clipboard::ClipboardKeeper clipboard; // Copy hands the image to the clipboard's keeper
    // Opens the image tools window on an image (the QR generator's "Edit or save…"); none when
    // the program offers no tools in this process.
    std::function<core::Result<void>(ui::App&, std::shared_ptr<const image::BgraImage>)> open_image_tools{};
    // Plays a focused recording in the detail pane; none shows its thumbnail instead.
    OpenHistoryVideoPlayer open_video_player{};
    // Plays a video chosen with "Open video file…" in a popup over the page; none starts the
    // media viewer's own window instead.
    OpenHistoryVideoPopup open_video_popup{};
    // The experimental media switch: the History page offers its unfinished-recordings panel.
    bool experimental_media = false;
    // Asks for the name of a new file, offering `suggested` (folder and name); none asks the
    // system's save dialog.
    std::function<void(const std::filesystem::path& suggested, std::function<void(platform::FileDialogAnswer)> done)> ask_save_path{};
};

// Opens the main window on `page` in this process's app.
core::Result<ui::WindowHandle> open_main_window(ui::App& app, const MainWindowServices& services, MainPage page);

}  // namespace brivanta::main_window
