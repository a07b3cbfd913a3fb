#pragma once

#include <memory>

#include "clipboard/clipboard_write.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "ui/window.hpp"

// The barcode scanner: the one-dimensional barcodes of one image, read in the chosen formats,
// listed 32 to a page, each copied as read, the selected one marked on a preview.
namespace brivanta::main_window {

// The scanner's view, shown in the tools' single-image window.
class BarcodeToolView : public ui::View {
public:
    // No scan runs and no close is pending: the view may be replaced.
    virtual bool tool_idle() const = 0;
    // The close button: true when the window may close now; a running scan is cancelled and the
    // view closes its window when the scan returns.
    virtual bool request_close() = 0;
    virtual ui::FocusHandle tool_focus() const = 0;
};

// The view on `source` in `window`. The image is checked against the tools' limits (32,000,000
// pixels, 65,535 a side) first; that check's error is returned unchanged. Escape when no scan
// runs, and a scan that returns into a closing view, close `window`.
core::Result<std::shared_ptr<BarcodeToolView>> open_barcode_tool(ui::Window& window,
                                                                 std::shared_ptr<const image::BgraImage> source,
                                                                 clipboard::ClipboardKeeper keeper);

}  // namespace brivanta::main_window
