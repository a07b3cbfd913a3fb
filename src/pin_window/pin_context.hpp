#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "annotation/editor/editor.hpp"
#include "annotation/tool.hpp"
#include "clipboard/clipboard_write.hpp"
#include "core/environment.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "save_panel/text_field_port.hpp"
#include "settings/preferences.hpp"
#include "settings/selection_style_store.hpp"

// What every pin window of a process shares: its data folders, the clipboard keeper and the
// choices the settings make for pins. An app global, set by the pin process entry.
namespace brivanta::ui {
class App;
}  // namespace brivanta::ui

namespace brivanta::pin_window {

// A copy of a pin's picture for the image editor: the picture, the pin's drawing as the editor's
// state when it lies over exactly that picture, the frame the pin wears and the tool to start with.
struct PinEditorHandover {
    image::BgraImage image;
    std::optional<annotation::AnnotationEditor> editor;
    settings::SelectionFinishStyle finish;
    annotation::Tool tool = annotation::Tool::Edit;
};

// Opens the image editor in the pin's app; the editor windows are another subsystem's, wired in by
// the program.
using PinEditorOpener = std::function<core::Result<void>(ui::App& app, PinEditorHandover handover)>;

struct PinContext {
    std::filesystem::path data_dir;
    settings::SettingsPlaces places;
    clipboard::ClipboardKeeper clipboard;
    // The workspace root ("pin-workspace" in the data directory).
    std::filesystem::path workspace_root;
    // The runtime folder that holds the control sockets.
    std::filesystem::path runtime_dir;
    // The save panel's text fields in the light or dark palette; without it a pin's "Save as"
    // says it cannot open the panel.
    std::function<save_panel::TextFieldFactory(bool light)> save_fields;
    settings::PinZoomAnchor zoom_anchor = settings::PinZoomAnchor::pointer;
    bool restore_closed_pins = true;
    // What the OCR engine reads of the process environment (its asset folder).
    core::Environment environment;
    // "Edit a copy" and "Crop a copy"; none: they say the editor cannot open.
    PinEditorOpener open_editor;
    // Whether windows of other subsystems (an image editor) keep the process running once the
    // last pin closed; none: nothing but pins does.
    std::function<bool(ui::App&)> others_open;
};

} // namespace brivanta::pin_window
