#pragma once

#include "pin_window/pin_view.hpp"

// The pin image leaving the pin: to the clipboard, to a file the user chooses, or by the quick
// save rules. One output at a time; the work runs on the background pool and its notice is
// shown on the pin.
namespace brivanta::pin_window {

enum class PinOutputKind : std::uint8_t { copy = 0, save = 1, quick_save = 2, drag_out = 3 };

void export_pin_output(PinView& view, PinOutputKind kind);

// Where a copied pin image stood on screen at scale 1: min(zoom, 1) of the image centred on the
// pin window; none for a zoom that is no positive finite number.
std::optional<std::pair<std::int32_t, std::int32_t>> pin_copy_point(float zoom, const platform::PhysicalRect& window,
                                                                    std::uint32_t image_width, std::uint32_t image_height);

// The file name a save suggests: "贴图_" or "Pin_" and the local date and time, ".png".
std::string suggested_pin_file_name();

} // namespace brivanta::pin_window
