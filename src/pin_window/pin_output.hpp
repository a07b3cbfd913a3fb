#pragma once

#include "pin_window/pin_view.hpp"

// The pin image leaving the pin: to the clipboard, to a file the user chooses, or by the quick
// save rules. One output at a time; the work runs on the background pool and its notice is
// shown on the pin.
namespace brivanta::pin_window {

enum class PinOutputKind : std::uint8_t { copy = 0, save = 1, quick_save = 2, drag_out = 3 };

void export_pin_output(PinView& view, PinOutputKind kind);

// The file name a save suggests: "贴图_" or "Pin_" and the local date and time, ".png".
std::string suggested_pin_file_name();

} // namespace brivanta::pin_window
