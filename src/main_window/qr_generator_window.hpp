#pragma once

#include "clipboard/clipboard_write.hpp"
#include "core/error.hpp"
#include "ui/app.hpp"

// The QR generator window: a text or link typed in becomes a QR code shortly after typing stops,
// in one of four module sizes, which Copy image puts on the clipboard.
namespace brivanta::main_window {

using OpenImageTools = std::function<core::Result<void>(ui::App&, std::shared_ptr<const image::BgraImage>)>;

// `open_tools` serves "Edit or save…"; without it the button is not offered.
core::Result<ui::WindowHandle> open_qr_generator_window(ui::App& app, clipboard::ClipboardKeeper keeper,
                                                        OpenImageTools open_tools = {});

}  // namespace brivanta::main_window
