/*
 * Turns zoom, fit and scale-change requests into a pending window rectangle and applies it after
 * the current update. Requests start from pin_window_rect, so several made before the window moves
 * build on each other. Each accepted rectangle gets a serial and a spawned task, and a task whose
 * serial is no longer the newest gives way. Zoom state goes into the presentation before the
 * rectangle is accepted, because accepting checks against it.
 */
#include "pin_window/pin_bounds.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/geometry.hpp"
#include "pin_window/pin_annotation.hpp"
#include "pin_window/pin_finish_frame.hpp"
#include "pin_window/pin_framed_view.hpp"
#include "pin_window/pin_shadow.hpp"
#include "pin_window/pin_sizing.hpp"
#include "pin_window/pin_steps.hpp"
#include "platform/monitor_metrics.hpp"
#include "platform/window_system.hpp"
#include "ui/executor.hpp"

namespace brivanta::pin_window {

platform::PhysicalRect work_area_at(std::int32_t x, std::int32_t y) { return platform::monitor_work_area_at(x, y); }

bool rect_meets_a_monitor(const platform::PhysicalRect& rect) {
    if (rect.width <= 0 || rect.height <= 0) return false;
    auto monitors = platform::window_system().monitors();
    // Monitors that cannot be read count as no overlap, so the answer is false rather than
    // unknown.
    if (!monitors) return false;
    const auto overlaps = [](std::int64_t a, std::int64_t a_size, std::int64_t b, std::int64_t b_size) {
        // Touching edges share no pixel: a rectangle starting at x 1920 does not meet a monitor
        // that spans 0 to 1920.
        return a < b + b_size && b < a + a_size;
    };
    return std::any_of(monitors->begin(), monitors->end(), [&](const platform::Monitor& monitor) {
        const auto& m = monitor.rect;
        return overlaps(rect.x, rect.width, m.x, m.width) && overlaps(rect.y, rect.height, m.y, m.height);
    });
}

platform::PhysicalRect pin_window_rect(const PinView& view, const ui::Window& window) {
    const auto& pending = view.placement().pending();
    return pending ? *pending : window.physical_bounds();
}

bool present_first_target(const platform::PhysicalRect& target, const core::Environment& environment) {
    if (environment.pin_zoom_place_first) return false;
    if (target.width <= 0 || target.height <= 0) return false;
    // Widened before the addition: x 2147483000 plus a width of 1000 would overflow 32 bits,
    // whereas here the sum is compared and refused.
    const std::int64_t right = std::int64_t{target.x} + target.width;
    const std::int64_t bottom = std::int64_t{target.y} + target.height;
    return right <= INT32_MAX && bottom <= INT32_MAX;
}

namespace {

constexpr int kPresentFirstLimitMs = 100;

// The bounds presentation: the newest accepted rectangle only, moved (and drawn first at a new
// size where it may), then the chrome, the shadow and the record follow.
void present_pin_bounds(ui::App& app, ui::WindowHandle handle, std::uint64_t serial) {
    (void)app.update_root<PinView>(handle, [serial](PinView& view, ui::Window& window) {
        // Two accepts before the tasks run leave two tasks; the older one stops here and the
        // newest does the move.
        if (!view.placement().is_newest(serial) || !view.placement().pending()) return;
        const platform::PhysicalRect target = *view.placement().pending();
        const platform::PhysicalRect now = window.physical_bounds();
        const bool resized = now.width != target.width || now.height != target.height;
        bool placed = false;
        // A framed pin renders its look at the new size first, so that frame takes it ready.
        if (resized) stage_pin_zoom_preview(view, target);
        if (resized && window.is_visible() && present_first_target(target, view.context().environment)) {
            // A failed present-first only costs the early frame: the window is placed below.
            placed = static_cast<bool>(window.present_first(target, kPresentFirstLimitMs));
            // Waiting for that frame turned the event loop: a newer rectangle takes over.
            if (!view.placement().is_newest(serial)) return;
        }
        // Handles plain moves as well as resizes whose early frame was skipped or failed. Nothing
        // is set when the window already has the target bounds.
        if (!placed && window.physical_bounds() != target) window.set_physical_bounds(target);
        view.placement().placed();
        sync_pin_shadow(window.native_window());
        if (view.chrome()) view.chrome()->pin_changed();
        window.refresh();
    });
}

} // namespace

// A refused rectangle leaves the pending one and the anchor memory untouched; the reason appears
// in the pin's status instead of going back to the caller.
void apply_pin_window_bounds(PinView& view, ui::Window& window, const platform::PhysicalRect& rect) {
    // A framed pin takes only a rectangle its content can be presented in.
    if (auto presentable = check_pin_window_bounds(view, rect, view.presentation().exact()); !presentable) {
        view.status().set(presentable.error().message());
        window.refresh();
        return;
    }
    // Only a zoom keeps its anchor's memory: it stores it again after this.
    view.presentation().forget_anchor_memory();
    const std::uint64_t serial = view.placement().accept(rect);
    // The task keeps the window's handle, not references to the view or window, and gets both
    // again through update_root when it runs.
    ui::spawn([&app = view.app(), handle = window.handle(), serial] { present_pin_bounds(app, handle, serial); }).detach();
    window.refresh();
}

void follow_pin_window_scale(PinView& view, ui::Window& window) {
    if (!view.placement().scale_changed(window.scale_factor())) return;
    // The resize waits for a later turn because this is called while the pin draws; size and zoom
    // are read again then, so a zoom made in between is respected.
    ui::spawn([&app = view.app(), handle = window.handle()] {
        (void)app.update_root<PinView>(handle, [](PinView& live, ui::Window& w) {
            const PinSize framed = pin_framed_size(live);
            const PinSize size = scaled_pin_window_size(live.presentation().exact(), framed.width, framed.height, live.zoom());
            const platform::PhysicalRect now = pin_window_rect(live, w);
            // With the size already right no rectangle is accepted, which also spares the zoom's
            // anchor memory.
            if (now.width == static_cast<std::int32_t>(size.width) && now.height == static_cast<std::int32_t>(size.height)) return;
            apply_pin_window_bounds(live, w, {now.x, now.y, static_cast<std::int32_t>(size.width),
                                              static_cast<std::int32_t>(size.height)});
        });
    }).detach();
}

core::Result<void> set_pin_zoom(PinView& view, ui::Window& window, float zoom, const ZoomAnchor& anchor,
                                bool recompute) {
    // An ignored request reports success, just like an applied one, so callers cannot tell them
    // apart from the result. An annotation edit in progress blocks zooming too.
    if (view.flags().locked() || view.mode().gesture() || pin_annotation_edit_in_progress(view)) return core::ok();
    if (!std::isfinite(zoom) || zoom <= 0.0f) return core::ok();
    const PinSize frame = pin_framed_size(view);
    const platform::PhysicalRect old_rect = pin_window_rect(view, window);
    PinPresentation& presentation = view.presentation();
    const bool exact = recompute ? false : presentation.exact();
    const float z = clamp_pin_zoom(frame.width, frame.height, zoom);
    const PinSize size = scaled_pin_window_size(exact, frame.width, frame.height, z);
    // The centre is the default, in pixels from the window's own corner: 200, 150 for a 400 × 300
    // window.
    double ax = old_rect.width / 2.0;
    double ay = old_rect.height / 2.0;
    if (anchor.kind == settings::PinZoomAnchor::pointer) {
        ax = anchor.x;
        ay = anchor.y;
    } else if (anchor.kind == settings::PinZoomAnchor::top_left) {
        // The picture's own top-left corner, inside its frame when it has one.
        const auto& shown = *view.current_frame();
        const ClientFit fit = fit_finish_frame_in_client(shown.width, shown.height, presentation.finish(),
                                                         static_cast<std::uint32_t>(std::max(old_rect.width, 1)),
                                                         static_cast<std::uint32_t>(std::max(old_rect.height, 1)),
                                                         presentation.exact());
        ax = fit.position_x;
        ay = fit.position_y;
    }
    // Worked on as a copy, because apply_pin_window_bounds clears the stored memory; it is put
    // back after that call.
    ZoomAnchorMemory memory = presentation.anchor_memory();
    const auto rect = zoom_rect_about_point(memory, old_rect, frame.width, frame.height, size.width, size.height, ax, ay);
    // Checked before anything is stored, so a refused rectangle leaves the zoom, the exact flag
    // and the anchor memory as they were.
    BRIVANTA_TRY_VOID(check_pin_window_bounds(view, rect, exact));
    // Must come before the bounds are applied: apply_pin_window_bounds repeats the check with
    // presentation.exact(), which has to be the new flag by then.
    presentation.set_zoom(z, exact);
    apply_pin_window_bounds(view, window, rect);
    presentation.keep_anchor_memory(memory);
    return core::ok();
}

core::Result<void> fit_pin_to_screen(PinView& view, ui::Window& window) {
    const PinSize frame = pin_framed_size(view);
    const platform::PhysicalRect now = pin_window_rect(view, window);
    PinPresentation& presentation = view.presentation();
    // The monitor is chosen by the rectangle's top-left corner, so a pin lying across two monitors
    // is fitted to the one holding that corner.
    const auto fit = fit_pin_to_work_area(frame.width, frame.height, presentation.exact(), work_area_at(now.x, now.y));
    BRIVANTA_TRY_VOID(check_pin_window_bounds(view, fit.rect, presentation.exact()));
    presentation.set_zoom(fit.zoom);
    presentation.set_thumbnail(false);
    apply_pin_window_bounds(view, window, fit.rect);
    return core::ok();
}

ZoomAnchor wheel_zoom_anchor(const PinView& view, const ui::Window& window, ui::Point local) {
    const settings::PinZoomAnchor anchor = view.presentation().wheel_anchor();
    if (anchor != settings::PinZoomAnchor::pointer) return {anchor};
    const double scale = window.scale_factor();
    // Logical to physical pixels: at scale 1.5 a pointer at 100, 40 becomes 150, 60, matching the
    // physical rectangle that set_pin_zoom works with.
    return {settings::PinZoomAnchor::pointer, local.x * scale, local.y * scale};
}

} // namespace brivanta::pin_window
