/*
 * Turns wheel steps into opacity and zoom values on a fixed grid, and computes the window
 * rectangle that holds a content point still on the screen while the size changes. The step
 * functions snap the current value to the grid before they add the steps; 0 steps return the input
 * untouched. zoom_rect_about_point reads and rewrites the caller's ZoomAnchorMemory at each call,
 * which keeps rounding errors from adding up over a series of steps.
 */
#include "pin_window/pin_steps.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/geometry.hpp"

namespace brivanta::pin_window {

namespace {

double percent_of(std::uint8_t alpha) { return std::round(alpha * 100.0 / 255.0); }

std::uint8_t alpha_of(double value) { return static_cast<std::uint8_t>(std::clamp(std::rint(value), 0.0, 255.0)); }

// A zoom that is zero, negative or not finite steps as if it were 1.0.
double usable_zoom(float zoom) {
    return std::isfinite(zoom) && zoom > 0.0f ? static_cast<double>(zoom) : 1.0;
}

std::int32_t saturate_i32(double value) {
    // NaN is caught first, since clamp lets it through and converting it to an integer is
    // undefined.
    if (std::isnan(value)) return 0;
    return static_cast<std::int32_t>(std::clamp(value, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                                static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

} // namespace

std::uint8_t step_opacity_coarse(std::uint8_t alpha, std::int32_t steps) {
    if (steps == 0) return alpha;
    // Alpha 128 reads as 50 %, so 5 tens; one step up gives 6 × 25.5 = 153.
    const double tens = std::rint(percent_of(alpha) / 10.0);
    double t = std::min(tens + steps, 10.0);
    // The floor is one ten: 25.5 rounds to alpha 26, which reads back as 10 %.
    if (t < 2) t = 1;
    return alpha_of(t * 255.0 / 10.0);
}

std::uint8_t step_opacity_fine(std::uint8_t alpha, std::int32_t steps) {
    if (steps == 0) return alpha;
    // One percent is 2.55 alpha levels, so a whole percent survives the rounding to alpha and
    // back: 128 reads as 50 %, one step up stores 130, which reads as 51 %.
    double t = std::min(percent_of(alpha) + steps, 100.0);
    if (t < 11) t = 10;
    return alpha_of(t * 255.0 / 100.0);
}

float step_zoom_coarse(float zoom, std::int32_t steps) {
    if (steps == 0) return zoom;
    const double z = usable_zoom(zoom);
    // Without this, a step down from below 0.1 would raise the zoom to the floor.
    if (steps < 0 && z < 0.1) return zoom;
    // From 0.47 one step goes down to 0.4 or up to 0.5. The 0.001 absorbs float error: 0.3f lies
    // slightly above 0.3, and without the margin a step down would round up to 4 tenths and land
    // on 0.3 again.
    const double u = steps <= 0 ? std::ceil(z * 100.0 / 10.0 - 0.001) : std::floor(z * 100.0 / 10.0 + 0.001);
    double t = std::min(u + steps, 50.0);
    if (t < 2) t = 1;
    return static_cast<float>(t * 10.0 / 100.0);
}

float step_zoom_fine(float zoom, std::int32_t steps) {
    if (steps == 0) return zoom;
    const double z = usable_zoom(zoom);
    if (steps < 0 && z < 0.1) return zoom;
    const double u = steps <= 0 ? std::ceil(z * 100.0 - 0.001) : std::floor(z * 100.0 + 0.001);
    double t = std::min(u + steps, 500.0);
    if (t <= 10) t = 10;
    return static_cast<float>(t / 100.0);
}

platform::PhysicalRect zoom_rect_about_point(ZoomAnchorMemory& memory, const platform::PhysicalRect& window,
                                             std::uint32_t content_width, std::uint32_t content_height,
                                             std::uint32_t new_width, std::uint32_t new_height, double anchor_x,
                                             double anchor_y) {
    new_width = std::max(new_width, 1u);
    new_height = std::max(new_height, 1u);
    const auto old_w = static_cast<std::uint32_t>(std::max(window.width, 1));
    const auto old_h = static_cast<std::uint32_t>(std::max(window.height, 1));
    const core::ContainFit before = core::fit_contain_centered(content_width, content_height, old_w, old_h);
    const core::ContainFit after = core::fit_contain_centered(content_width, content_height, new_width, new_height);
    if (!std::isfinite(anchor_x)) anchor_x = before.offset_x;
    if (!std::isfinite(anchor_y)) anchor_y = before.offset_y;
    double screen_x = window.x + anchor_x;
    double screen_y = window.y + anchor_y;
    // The content point under the anchor, then where the new fit puts it.
    double content_x = (anchor_x - before.offset_x) / before.scale;
    double content_y = (anchor_y - before.offset_y) / before.scale;
    // A window moved or resized since the last step no longer equals the stored rectangle, so the
    // points computed above stand.
    if (memory.valid && memory.rect == window && std::fabs(memory.anchor_x - anchor_x) <= 0.01 &&
        std::fabs(memory.anchor_y - anchor_y) <= 0.01) {
        screen_x = memory.screen_x;
        screen_y = memory.screen_y;
        content_x = memory.content_x;
        content_y = memory.content_y;
    }
    const double left = std::round(screen_x - (after.offset_x + content_x * after.scale));
    const double top = std::round(screen_y - (after.offset_y + content_y * after.scale));
    const platform::PhysicalRect rect{saturate_i32(left), saturate_i32(top),
                                      static_cast<std::int32_t>(std::min<std::uint32_t>(new_width, INT32_MAX)),
                                      static_cast<std::int32_t>(std::min<std::uint32_t>(new_height, INT32_MAX))};
    // Points taken from the memory are written back unchanged, so a run of matching steps keeps
    // those of its first step.
    memory = {true,      rect,      after.offset_x + content_x * after.scale, after.offset_y + content_y * after.scale,
              screen_x, screen_y, content_x,                               content_y};
    return rect;
}

core::BilingualText pin_zoom_anchor_label(settings::PinZoomAnchor anchor) {
    switch (anchor) {
    case settings::PinZoomAnchor::top_left: return {"图片左上角", "Image top-left"};
    case settings::PinZoomAnchor::pointer: return {"鼠标位置", "Pointer"};
    case settings::PinZoomAnchor::center: break;
    }
    return {"图片中心", "Image center"};
}

std::uint8_t pin_corner_zone(double x, double y, double width, double height, bool chrome_shown) {
    if (chrome_shown) return 5;
    const bool near_x = x < 9 || width - x < 9;
    const bool near_y = y < 9 || height - y < 9;
    if (!near_x || !near_y) return 5;
    // In a window narrower than 18 pixels both sides can be near; the closer one wins, and the
    // exact middle counts as right.
    return x < width - x ? 1 : 0;
}

} // namespace brivanta::pin_window
