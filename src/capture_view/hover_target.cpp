#include "capture_view/hover_target.hpp"

namespace brivanta::capture_view {

bool set_capture_hover_target(CaptureView& view, std::optional<PixelRect> target) {
    if (target && !core::fits_within(*target, canvas_width(view), canvas_height(view))) target.reset();
    if (target == view.hover_target) return false;
    view.hover_target = target;
    view.pointer_press.drop_target_hold();
    ++view.hover_generation;
    return true;
}

void restart_control_probe(CaptureView& view) {
    ++view.hover_generation;
    ++view.control_probe_restarts;
}

}  // namespace brivanta::capture_view
