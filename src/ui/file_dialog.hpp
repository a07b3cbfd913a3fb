#pragma once

#include <functional>

#include "platform/file_dialog.hpp"
#include "ui/app.hpp"

namespace brivanta::ui {

// The system file dialog (`platform::run_file_dialog`) waited for on the background pool, so the
// UI thread never blocks while the user chooses; `done` runs on the UI thread with the answer. A
// save dialog offers `suggested` (folder and name) first when it is not empty.
void ask_file_dialog(App& app, platform::FileDialogRequest request,
                     std::function<void(platform::FileDialogAnswer)> done, std::filesystem::path suggested = {});

// The same for a dialog that picks several files at once.
void ask_files_dialog(App& app, platform::FileDialogRequest request,
                      std::function<void(platform::FilesDialogAnswer)> done);

}  // namespace brivanta::ui
