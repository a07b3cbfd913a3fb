/*
 * Converts points and rectangles between window, image and view coordinates, and ends a pin's
 * pointer gestures. The pin view's point mapping gathers frame size, window bounds and
 * presentation, then hands them to a function that works on plain values. The rectangle functions
 * answer nullopt when the input gives no usable rectangle. No state is kept here; ending a gesture
 * is the one operation that changes the view.
 */
#include "pin_window/pin_view_utility.hpp"

#include <algorithm>
#include <cmath>

#include "pin_window/chrome/pin_presentation.hpp"
#include "pin_window/pin_view.hpp"
#include "platform/layered_window.hpp"

namespace brivanta::pin_window {

ImagePoint window_point_to_image(double logical_x, double logical_y, float window_scale, std::uint32_t image_width,
                                 std::uint32_t image_height, std::uint32_t window_width, std::uint32_t window_height,
                                 bool exact, const std::optional<selection_finish::SelectionFinishStyle>& finish) {
    // The mapping is not clamped to the image, so a point left of fit.position_x comes out
    // negative. With window_scale 2, position 10 and fit scale 0.5, logical x 30 gives (60 - 10) /
    // 0.5 = 100.
    const ClientFit fit = fit_finish_frame_in_client(image_width, image_height, finish, std::max(window_width, 1u),
                                                     std::max(window_height, 1u), exact);
    // A scale that is not positive is replaced by 1, so the divisions below never divide by zero.
    const double scale = fit.scale > 0 ? fit.scale : 1.0;
    return {(logical_x * window_scale - fit.position_x) / scale, (logical_y * window_scale - fit.position_y) / scale};
}

std::optional<platform::PhysicalRect> padded_image_rect(std::uint32_t image_width, std::uint32_t image_height,
                                                        std::int32_t window_width, std::int32_t window_height) {
    if (image_width == 0 || image_height == 0 || window_width < 1 || window_height < 1) return std::nullopt;
    // The smaller ratio lets both sides fit. An image of 100 × 10 in a window of 100 × 24 takes
    // min(1, 2.4) = 1 and ends as the rectangle 0, 7, 100, 10.
    const double scale = std::min(static_cast<double>(window_width) / image_width,
                                  static_cast<double>(window_height) / image_height);
    const double width = image_width * scale;
    const double height = image_height * scale;
    if (window_width - width < 1 && window_height - height < 1) return std::nullopt;
    // A very thin image could round to 0 pixels; it keeps at least 1.
    const auto side = [](double v) { return static_cast<std::int32_t>(std::max<long>(1, std::lround(v))); };
    const std::int32_t w = side(width);
    const std::int32_t h = side(height);
    // Integer division puts an odd leftover pixel on the right or bottom.
    return platform::PhysicalRect{(window_width - w) / 2, (window_height - h) / 2, w, h};
}

ImagePoint pin_view_point_to_image(const PinView& view, ui::Point logical, const ui::Window& window) {
    // The view must have a current frame here, as it is dereferenced unchecked.
    const auto& frame = *view.current_frame();
    const auto bounds = window.physical_bounds();
    return window_point_to_image(logical.x, logical.y, window.scale_factor(), frame.width, frame.height,
                                 static_cast<std::uint32_t>(std::max(bounds.width, 1)),
                                 static_cast<std::uint32_t>(std::max(bounds.height, 1)), view.presentation().exact(),
                                 view.presentation().finish());
}

void end_pin_window_gesture(PinView& view, ui::Window& window) {
    // The answer decides the release below: without a gesture the pointer is left alone, while the
    // click guard is cleared either way.
    const bool held = view.mode().end_gesture();
    view.click_guard().clear();
    if (held) window.release_pointer();
}

std::optional<platform::PhysicalRect> visible_window_rect(platform::NativeWindow window) {
    auto facts = platform::read_anchor_window(window);
    // The read can fail, or succeed without facts, so both layers are tested before `viewable`.
    if (!facts || !*facts || !(*facts)->viewable) return std::nullopt;
    return (*facts)->rect;
}

std::optional<ViewRect> screen_rect_to_view_rect(std::int32_t x, std::int32_t y, std::uint32_t width,
                                                 std::uint32_t height, double origin_x, double origin_y, float scale) {
    // isnormal already rejects zero, subnormal, infinite and NaN scales; the comparison adds the
    // negative ones.
    if (!std::isnormal(scale) || scale <= 0 || width == 0 || height == 0) return std::nullopt;
    const ViewRect rect{(x - origin_x) / scale, (y - origin_y) / scale, width / static_cast<double>(scale),
                        height / static_cast<double>(scale)};
    // The far edges are tested too, since two finite numbers can add up to infinity.
    if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || !std::isfinite(rect.width) || !std::isfinite(rect.height) ||
        !std::isfinite(rect.x + rect.width) || !std::isfinite(rect.y + rect.height)) {
        return std::nullopt;
    }
    return rect;
}

} // namespace brivanta::pin_window
