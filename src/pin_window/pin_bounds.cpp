#include "pin_window/pin_bounds.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/geometry.hpp"
#include "pin_window/pin_sizing.hpp"
#include "pin_window/pin_steps.hpp"
#include "platform/window_system.hpp"

namespace brivanta::pin_window {

namespace {

std::int64_t distance_to(const platform::PhysicalRect& rect, std::int32_t x, std::int32_t y) {
    const std::int64_t dx = std::max<std::int64_t>({rect.x - std::int64_t{x}, 0, std::int64_t{x} - (std::int64_t{rect.x} + rect.width - 1)});
    const std::int64_t dy = std::max<std::int64_t>({rect.y - std::int64_t{y}, 0, std::int64_t{y} - (std::int64_t{rect.y} + rect.height - 1)});
    return dx * dx + dy * dy;
}

} // namespace

platform::PhysicalRect work_area_at(std::int32_t x, std::int32_t y) {
    const platform::PhysicalRect fallback{0, 0, 1280, 720};
    auto monitors = platform::window_system().monitors();
    if (!monitors || monitors->empty()) return fallback;
    const auto nearest = std::min_element(monitors->begin(), monitors->end(), [&](const auto& a, const auto& b) {
        return distance_to(a.rect, x, y) < distance_to(b.rect, x, y);
    });
    const auto& area = nearest->work_area.width > 0 ? nearest->work_area : nearest->rect;
    return area.width > 0 && area.height > 0 ? area : fallback;
}

void apply_pin_window_bounds(PinView& view, ui::Window& window, const platform::PhysicalRect& rect) {
    if (window.physical_bounds() != rect) window.set_physical_bounds(rect);
    if (view.chrome) view.chrome->pin_changed();
    window.refresh();
}

core::Result<void> set_pin_zoom(PinView& view, ui::Window& window, float zoom, const ZoomAnchor& anchor,
                                bool recompute) {
    if (view.locked || view.gesture) return core::ok();
    if (!std::isfinite(zoom) || zoom <= 0.0f) return core::ok();
    const auto& frame = *view.current_frame();
    const platform::PhysicalRect old_rect = window.physical_bounds();
    const bool exact = recompute ? false : view.exact;
    const float z = clamp_pin_zoom(frame.width, frame.height, zoom);
    const PinSize size = scaled_pin_window_size(exact, frame.width, frame.height, z);
    double ax = old_rect.width / 2.0;
    double ay = old_rect.height / 2.0;
    if (anchor.kind == ZoomAnchor::Kind::point) {
        ax = anchor.x;
        ay = anchor.y;
    } else if (anchor.kind == ZoomAnchor::Kind::image_top_left) {
        const auto fit = core::fit_contain_centered(frame.width, frame.height, static_cast<std::uint32_t>(std::max(old_rect.width, 1)),
                                                    static_cast<std::uint32_t>(std::max(old_rect.height, 1)));
        ax = fit.offset_x;
        ay = fit.offset_y;
    }
    const auto rect = zoom_rect_about_point(old_rect, frame.width, frame.height, size.width, size.height, ax, ay);
    view.zoom_ = z;
    view.exact = exact;
    apply_pin_window_bounds(view, window, rect);
    return core::ok();
}

core::Result<void> fit_pin_to_screen(PinView& view, ui::Window& window) {
    const auto& frame = *view.current_frame();
    const platform::PhysicalRect now = window.physical_bounds();
    const auto fit = fit_pin_to_work_area(frame.width, frame.height, view.exact, work_area_at(now.x, now.y));
    view.zoom_ = fit.zoom;
    view.thumbnail = false;
    apply_pin_window_bounds(view, window, fit.rect);
    return core::ok();
}

ZoomAnchor wheel_zoom_anchor(const PinView& view, const ui::Window& window, ui::Point local) {
    switch (view.zoom_anchor) {
    case 0: return {ZoomAnchor::Kind::image_top_left};
    case 1: {
        const double scale = window.scale_factor();
        return {ZoomAnchor::Kind::point, local.x * scale, local.y * scale};
    }
    default: return {ZoomAnchor::Kind::centre};
    }
}

} // namespace brivanta::pin_window
