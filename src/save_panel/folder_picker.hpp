#pragma once

#include "save_panel/save_panel.hpp"
#include "ui/app.hpp"

namespace brivanta::save_panel {

// The desktop's folder dialog (`platform::run_file_dialog`), waited for on the background pool
// so the UI thread never blocks.
FolderPicker desktop_folder_picker(ui::App& app);

}  // namespace brivanta::save_panel
