#pragma once

#include "clipboard/clipboard_write.hpp"
#include "tools/tool_host.hpp"

// The barcode scanner of the main window's folder offered in the tools' single-image window: the
// builder the program leaves as a global of each application that shows the tools' windows.
namespace brivanta::studio {

tools::BarcodeViewBuilder barcode_view_builder(clipboard::ClipboardKeeper keeper);

}  // namespace brivanta::studio
