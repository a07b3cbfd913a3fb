/*
 * Makes the barcode scanner usable in the tools' window: the builder opens a scanner view and
 * wraps it in an adapter that shares its ownership and forwards the calls.
 */
#include "studio/barcode_tool_view.hpp"

#include "main_window/barcode_scanner_window.hpp"

namespace brivanta::studio {
namespace {

// The scanner's view as a view of the tools' windows.
class BarcodeToolAdapter final : public tools::ToolView {
public:
    explicit BarcodeToolAdapter(std::shared_ptr<main_window::BarcodeToolView> view) : view_(std::move(view)) {}

    ui::Element render(ui::Window& window) override { return view_->render(window); }
    bool tool_idle() const override { return view_->tool_idle(); }
    // The view decides by itself whether it may close; the window argument is not needed for that.
    bool tool_close_requested(ui::Window&) override { return view_->request_close(); }
    ui::FocusHandle tool_focus() const override { return view_->tool_focus(); }

private:
    std::shared_ptr<main_window::BarcodeToolView> view_;
};

}  // namespace

tools::BarcodeViewBuilder barcode_view_builder(clipboard::ClipboardKeeper keeper) {
    return {[keeper = std::move(keeper)](ui::Window& window, std::shared_ptr<const image::BgraImage> image)
                -> core::Result<std::shared_ptr<tools::ToolView>> {
        // The image is given away, while the keeper stays in the closure for the next view. A
        // failed open returns before an adapter exists.
        BRIVANTA_TRY(auto view, main_window::open_barcode_tool(window, std::move(image), keeper));
        return std::shared_ptr<tools::ToolView>(std::make_shared<BarcodeToolAdapter>(std::move(view)));
    }};
}

}  // namespace brivanta::studio
