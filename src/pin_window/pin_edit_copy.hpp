#pragma once

#include "annotation/tool.hpp"
#include "core/error.hpp"
#include "pin_window/pin_context.hpp"

// "Edit a copy" and "Crop a copy": the pin's picture opens in the image editor as a copy, its
// drawing still editable there when it lies over exactly that picture; the pin itself is left as
// it was.
namespace brivanta::pin_window {

class PinView;

// What the pin hands over: the shown picture with the drawing as the editor's state, or, for a
// drawing over more than the picture (a capture's frozen surroundings), the picture with the
// drawing painted in.
PinEditorHandover pin_editor_handover(const PinView& view, annotation::Tool tool);

// Opens the copy through the program's editor opener; without one the editor cannot open here.
core::Result<void> open_pin_copy_in_editor(PinView& view, annotation::Tool tool);

}  // namespace brivanta::pin_window
