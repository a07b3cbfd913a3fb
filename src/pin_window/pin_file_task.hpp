#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <utility>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "platform/file_dialog.hpp"
#include "ui/app.hpp"

// The pin-file task of "--pin-file" and "--pin-edit-file": the file given, or the one the user
// picks, is loaded on the background pool and opened as a pin at the anchor point (for editing:
// with its annotation toolbar). Everything but the load and the dialog runs on the UI thread.
namespace brivanta::pin_window {

// Shows the file dialog; `done` runs on the UI thread with the answer.
using PinImagePicker = std::function<void(const core::BilingualText& prompt,
                                          std::function<void(platform::FileDialogAnswer)> done)>;

// A decode already under way, answered once.
using PinFileDecode = std::shared_ptr<std::future<core::Result<image::BgraImage>>>;

struct PinFileTask {
    // None: the user picks the file.
    std::optional<std::filesystem::path> file;
    // The decode of `file` already under way (started before the application, so that it runs
    // beside the window system's start); none: the task decodes the file itself.
    PinFileDecode decoding;
    std::pair<std::int32_t, std::int32_t> anchor{0, 0};
    bool edit = false;
    PinImagePicker pick;
    // Set by the owner when the process ends, so that a long decode stops instead of holding it.
    core::CancelToken cancel;
    // Called once when the task ends without a pin: the error, or none when the user cancelled.
    std::function<void(std::optional<core::Error>)> ended;
};

// "选择要贴图的图片" / "Choose an image to pin".
core::BilingualText pin_file_prompt();

// The desktop's file dialog for one file, shown off the UI thread.
PinImagePicker desktop_image_picker(ui::App& app);

void start_pin_file_task(ui::App& app, PinFileTask task);

} // namespace brivanta::pin_window
