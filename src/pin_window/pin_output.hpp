#pragma once

#include "clipboard/placement.hpp"
#include "pin_window/pin_export.hpp"
#include "pin_window/pin_view.hpp"

// The pin image leaving the pin: to the clipboard, through the save panel, by the quick save
// rules, or dragged out as a file. One output at a time: the image is rendered on the background
// pool (`pin_export`), then handed to its consumer; every outcome is the pin's notice.
namespace brivanta::pin_window {

enum class PinOutputKind : std::uint8_t { copy = 0, save = 1, quick_save = 2, drag_out = 3 };

// Ends silently while a background job or an output runs; refuses (as the pin's notice) while
// the image is reprocessed.
void export_pin_output(PinView& view, PinOutputKind kind);

// What an output of the pin draws: its current picture and, with an annotation layer, the layer's
// drawing and mask over the layer's canvas. A layer left without objects draws nothing.
PinExportInput pin_export_input(const PinView& view);

// Where a copied pin image stood on screen, for a later clipboard pin: scale s = min(zoom, 1) and
// the image at that scale centred on the pin window; none for a zoom that is no positive finite
// number.
clipboard::ClipboardPlacement pin_copy_placement(float zoom, const platform::PhysicalRect& window,
                                                 std::uint32_t image_width, std::uint32_t image_height);

} // namespace brivanta::pin_window
