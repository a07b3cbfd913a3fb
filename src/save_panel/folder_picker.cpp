/*
 * Adapts the UI's file dialog to the `FolderPicker` signature; the returned function holds `app`
 * by reference, so `app` must outlive it.
 */
#include "save_panel/folder_picker.hpp"

#include <utility>

#include "settings/ui_language.hpp"
#include "ui/file_dialog.hpp"

namespace brivanta::save_panel {

FolderPicker desktop_folder_picker(ui::App& app) {
    return [&app](const core::BilingualText& prompt, std::function<void(FolderPicked)> done) {
        ui::ask_file_dialog(app, {platform::FileDialogKind::choose_folder, settings::pick_ui_text_pair(prompt)},
                            std::move(done));
    };
}

}  // namespace brivanta::save_panel
