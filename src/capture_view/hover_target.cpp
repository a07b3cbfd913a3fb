/*
 * Stores the hover target and ends a held press only when that target really changed.
 */
#include "capture_view/hover_target.hpp"

namespace brivanta::capture_view {

bool set_capture_hover_target(CaptureView& view, std::optional<PixelRect> target) {
    // Done before storing, so two successive targets outside the canvas count as no change.
    if (target && !core::fits_within(*target, canvas_width(view), canvas_height(view))) target.reset();
    if (!view.selection.set_hover_target(target)) return false;
    view.pointer_press.drop_target_hold();
    return true;
}

void restart_control_probe(CaptureView& view) { view.selection.restart_control_probe(); }

}  // namespace brivanta::capture_view
