/*
 * Two gates over plain facts: one lets a paint record through only for the overlay's current
 * result, the other tests the mouse capture.
 */
#include "canvas/text_result/overlay_paint_state.hpp"

namespace brivanta::canvas {

bool record_overlay_paint_state(OverlayPaintState& cell, const void* overlay_result, const void* painted_result,
                                const OverlayViewTransform& transform, const render::CaptureContentKey& result_key,
                                bool with_key) {
    // Without the null test, two null pointers would count as a match.
    if (!painted_result || painted_result != overlay_result) return false;
    cell.transform = transform;
    // Without the flag an earlier key is cleared, not left beside the new transform.
    cell.key = with_key ? std::optional(result_key) : std::nullopt;
    return true;
}

bool pointer_capture_consistent(MouseCaptureHolder holder, bool expect_held, bool left_down, bool right_down,
                                bool buttons_swapped) {
    if (holder == MouseCaptureHolder::none || !expect_held) return holder == MouseCaptureHolder::none;
    return holder == MouseCaptureHolder::this_window && (buttons_swapped ? right_down : left_down);
}

}  // namespace brivanta::canvas
