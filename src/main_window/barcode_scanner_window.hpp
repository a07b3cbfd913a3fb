#pragma once

#include <memory>

#include "clipboard/clipboard_write.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "ui/app.hpp"

// The barcode scanner window: the one-dimensional barcodes of one image, read in the chosen
// formats, listed 32 to a page, each copied as read, the selected one marked on a preview.
namespace brivanta::main_window {

// The image is checked against the tools' limits (32,000,000 pixels, 65,535 a side) first; that
// check's error is returned unchanged and no window opens.
core::Result<ui::WindowHandle> open_barcode_tool(ui::App& app, std::shared_ptr<const image::BgraImage> source,
                                                 clipboard::ClipboardKeeper keeper);

}  // namespace brivanta::main_window
