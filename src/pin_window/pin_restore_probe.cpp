/*
 * Copies a live pin's image, view state and window rectangle into a plain snapshot, and judges
 * such a snapshot against expected values. The snapshot holds no reference to the view, so it can
 * be checked after the pin has changed.
 */
#include "pin_window/pin_restore_probe.hpp"

#include <cmath>

#include "pin_window/pin_view.hpp"

namespace brivanta::pin_window {

namespace {

// The zoom the restore self-test leaves its pin at before the restart.
constexpr float kRestoredZoom = 1.5f;

// Compares pixel contents, not pointers, since a restored frame is a separate allocation. A null
// on either side fails, even when both are null.
bool same_frame(const std::shared_ptr<const image::BgraImage>& frame, const image::BgraImage* expected) {
    return frame && expected && frame->width == expected->width && frame->height == expected->height &&
           frame->pixels == expected->pixels;
}

}  // namespace

core::Result<PinRestoreSnapshot> pin_restore_snapshot(const PinView& view) {
    const ui::Window* window = view.window();
    if (!window) return core::Error::unavailable({"贴图窗口矩形无法读取", "The pin window's rectangle cannot be read"});
    PinRestoreSnapshot snapshot;
    snapshot.reset_frame = view.base();
    snapshot.zoom = view.zoom();
    snapshot.saved_zoom = view.presentation().zoom_before_thumbnail();
    snapshot.adjustments = view.content().adjustments();
    snapshot.opacity = view.presentation().opacity();
    snapshot.locked = view.flags().locked();
    snapshot.topmost = view.flags().always_on_top();
    snapshot.shadow = view.flags().window_shadow();
    snapshot.thumbnail = view.presentation().thumbnail();
    snapshot.click_through = view.flags().click_through();
    snapshot.window = window->physical_bounds();
    return snapshot;
}

core::Result<void> check_pin_restore(const PinRestoreSnapshot& restored, const PinRestoreExpectation& expected) {
    // The zoom is a float and gets a tolerance: 1.5005 passes, 1.502 fails. Opacity, lock,
    // topmost, shadow, thumbnail and saved zoom are in the snapshot but do not affect the verdict.
    const bool kept = same_frame(restored.reset_frame, expected.reset_frame) &&
                      restored.adjustments == expected.adjustments &&
                      std::fabs(restored.zoom - kRestoredZoom) <= 0.001f && restored.window == expected.window &&
                      !restored.click_through;
    if (!kept) return core::Error::untranslated(core::ErrorKind::bad_input, "恢复未保留图片处理/比例/位置或恢复了穿透");
    return core::ok();
}

}  // namespace brivanta::pin_window
