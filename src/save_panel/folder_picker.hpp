#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/error.hpp"
#include "save_panel/save_panel.hpp"
#include "ui/app.hpp"

namespace brivanta::save_panel {

// The answer of a zenity folder dialog from its exit code and standard output: 0 with a path is
// the folder, 1 a dismissal, anything else a failure.
FolderPicked folder_from_picker_output(int exit_code, const std::string& output);

// The desktop's folder dialog (zenity, started from an argument vector), waited for on the
// background pool so the UI thread never blocks.
FolderPicker desktop_folder_picker(ui::App& app);

}  // namespace brivanta::save_panel
