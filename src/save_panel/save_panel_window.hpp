#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "platform/types.hpp"
#include "save/save_panel_work.hpp"
#include "save_panel/save_panel.hpp"
#include "settings/preferences.hpp"
#include "ui/app.hpp"

// The save panel's own window, opened on top of the window that asked for it. Every host (the
// capture view, pin windows, the long-capture output and editor, the save self-test) opens it the
// same way and differs only in the title, the source path and what its callback does.
namespace brivanta::save_panel {

struct SavePanelWindowRequest {
    std::shared_ptr<const image::BgraImage> image;
    // The file the image was loaded from, which is never overwritten.
    std::optional<std::filesystem::path> source_path;
    core::BilingualText title;
    // Called once on the UI thread: the outcome of a save, or nothing for a cancel.
    std::function<void(std::optional<save::SaveOutcome>)> on_finish;
    settings::SettingsPlaces places;
    TextFieldFactory make_field;
    // The folder picker of "Browse…"; the zenity picker when not given.
    FolderPicker pick_folder;
    // BRIVANTA_STARTUP_TRACE is present: the first draw is traced.
    bool startup_trace = false;
    // The override-redirect window that asked for the panel (the capture window). The window
    // manager stacks the panel only among the windows it manages, so it would open beneath that
    // window: once the panel shows, the asking window is put right below it instead.
    std::optional<ui::WindowHandle> opened_over;
};

// The titles the hosts pass.
core::BilingualText capture_save_title();       // "保存图片" / "Save image"
core::BilingualText pin_save_title();           // "保存贴图" / "Save pin"
core::BilingualText long_capture_save_title();  // "保存长截图" / "Save long capture"
// The status text a host shows while the panel is open.
core::BilingualText save_panel_opened_status();

// Positive sides and exactly width × height × 4 bytes of pixels.
core::Result<void> check_save_image(const image::BgraImage& image);

// The window's logical size for a primary display of that size (none: unknown): 680 × 760 at
// most, the display less 48 × 72, at least 240 × 260.
core::SizeF save_window_size(std::optional<core::SizeF> display);

// Checks the image, opens the topmost window centred on the primary display with the panel as its
// root and the name field focused. On error the callback is dropped uncalled.
core::Result<ui::WindowHandle> open_save_panel_window(ui::App& app, SavePanelWindowRequest request);

// Above all other windows and kept there, then the foreground.
void raise_window_topmost(ui::Window& window);
// Above all others for the moment, back among normal windows, then the foreground.
void bring_window_to_front(ui::Window& window);

}  // namespace brivanta::save_panel
