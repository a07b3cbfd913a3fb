#pragma once

#include "capture_window/capture_window_host.hpp"
#include "core/environment.hpp"
#include "pin_window/pin_context.hpp"
#include "ui/app.hpp"

// What the image editor windows of a GUI process work with, whichever window opened them: the
// settings and save rules, the clipboard, a copy beside the file they edit, and the rule that the
// process runs on while a pin or another editor is open.
namespace brivanta::studio {

capture_window::CaptureWindowServices image_editor_services(const core::Environment& environment);

// The pins' "Edit a copy" and "Crop a copy": an editor in the pin's app, over the pin's picture
// with its drawing.
pin_window::PinEditorOpener pin_editor_opener(const core::Environment& environment);

// Whether an editor window keeps the process running once its pins are gone.
bool image_editor_keeps_process(ui::App& app);

}  // namespace brivanta::studio
