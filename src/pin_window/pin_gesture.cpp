/*
 * Turns a press into a gesture mode and, from then on, pointer positions into window rectangles.
 * The press position picks the mode and edge; the caller keeps them in a WindowGesture with the
 * start point and rectangle and passes it in for each pointer position. Each rectangle is computed
 * from the start, not from the previous result, so rounding does not build up during a drag. The
 * only state changed is the `moved` flag.
 */
#include "pin_window/pin_gesture.hpp"

#include <algorithm>
#include <cmath>

#include "pin_window/pin_steps.hpp"

namespace brivanta::pin_window {

GestureStart pin_gesture_start(double x, double y, double width, double height, bool annotation_toolbar_shown) {
    switch (pin_corner_zone(x, y, width, height, annotation_toolbar_shown)) {
    // The edge flag is true in the upper half: at height 200, y = 5 gives 195 > 5.
    case 0: return {WindowGesture::Mode::resize_right, height - y > y};
    case 1: return {WindowGesture::Mode::resize_left, height - y > y};
    default: return {};
    }
}

std::optional<platform::PhysicalRect> pin_gesture_rect(WindowGesture& gesture, double x, double y) {
    const double dx = std::round(x - gesture.start_x);
    const double dy = std::round(y - gesture.start_y);
    // The offsets are already rounded, so with a threshold of 3 an offset of 2.5 counts. Once set,
    // the flag lets a pointer back at its start still yield a rectangle.
    if (std::max(std::fabs(dx), std::fabs(dy)) >= gesture.threshold) gesture.moved = true;
    if (!gesture.moved) return std::nullopt;
    const platform::PhysicalRect& start = gesture.start_rect;
    if (gesture.mode == WindowGesture::Mode::move || gesture.mode == WindowGesture::Mode::drag_out) {
        return platform::PhysicalRect{start.x + static_cast<std::int32_t>(dx), start.y + static_cast<std::int32_t>(dy),
                                      start.width, start.height};
    }
    const double w0 = std::max(start.width, 1);
    const double h0 = std::max(start.height, 1);
    const double max_scale = kMaxGestureSide / std::max(w0, h0);
    double min_scale = kMinGestureSide / std::min(w0, h0);
    // For very long windows the two limits cross, and clamp needs low ≤ high; the upper limit
    // wins. 20000×10 gives 0.8192 against 2.4, so the scale becomes 0.8192.
    if (std::isnan(min_scale) || min_scale > max_scale) min_scale = max_scale;
    const bool left = gesture.mode == WindowGesture::Mode::resize_left;
    const double by_width = (w0 + (left ? -dx : dx)) / w0;
    const double by_height = (h0 + (gesture.top_edge ? -dy : dy)) / h0;
    // The axis with the larger relative change decides, and a tie goes to the width. Dragging the
    // bottom-right corner of 400×200 by (40, 40) compares 1.1 with 1.2 and gives 480×240.
    const double wanted = std::fabs(by_height - 1) > std::fabs(by_width - 1) ? by_height : by_width;
    const double scale = std::clamp(wanted, min_scale, max_scale);
    const auto width = static_cast<std::int32_t>(std::lround(w0 * scale));
    const auto height = static_cast<std::int32_t>(std::lround(h0 * scale));
    // The corner opposite the pressed one stays where it was.
    const std::int32_t left_x = left ? start.x + static_cast<std::int32_t>(w0) - width : start.x;
    // Using the rounded height keeps the bottom edge exact: y 100 with height 200 growing to 240
    // moves the top to 60, and the bottom stays at 300.
    const std::int32_t top_y = gesture.top_edge ? start.y + static_cast<std::int32_t>(h0) - height : start.y;
    return platform::PhysicalRect{left_x, top_y, width, height};
}

}  // namespace brivanta::pin_window
