/*
 * Maps between the pixels of a pin's image and its window. The transform is built from the current
 * frame, the finish and the window's physical size, as one uniform scale plus an offset. Mapping a
 * point goes from image pixels through device pixels to logical pixels; the visible rectangle goes
 * the other way, from the client's edges back into the image. A transform is a snapshot, so it
 * must be built again after the frame, window or presentation changes.
 */
#include "pin_window/pin_image_transform.hpp"

#include <algorithm>
#include <cmath>

#include "pin_window/chrome/pin_presentation.hpp"
#include "pin_window/pin_view.hpp"

namespace brivanta::pin_window {

ui::Point PinImageTransform::to_view(double x, double y) const {
    // With scale 1.5, offset 30 and scale factor 2, image x 100 becomes 180 device pixels and 90
    // logical ones.
    const QPointF p = device.map(QPointF(x, y));
    return {static_cast<float>(p.x() / scale_factor), static_cast<float>(p.y() / scale_factor)};
}

PinImageTransform pin_image_transform(const PinView& view, const ui::Window& window) {
    // The view must have a current frame here; it is dereferenced without a test.
    const auto& frame = *view.current_frame();
    const auto bounds = window.physical_bounds();
    // Raised to 1 before the cast, because a negative size would wrap to a huge unsigned one.
    const auto client_width = static_cast<std::uint32_t>(std::max(bounds.width, 1));
    const auto client_height = static_cast<std::uint32_t>(std::max(bounds.height, 1));
    const ClientFit fit = fit_finish_frame_in_client(frame.width, frame.height, view.presentation().finish(), client_width,
                                                     client_height, view.presentation().exact());
    // A scale of zero, below zero or NaN falls back to 1, so the mapping can still be inverted.
    const double scale = fit.scale > 0 ? fit.scale : 1.0;
    const float s = window.scale_factor();
    return {QTransform(scale, 0, 0, scale, fit.position_x, fit.position_y),
            std::isfinite(s) && s > 0 ? s : 1.0f,
            frame.width,
            frame.height,
            client_width,
            client_height};
}

ocr::FindBounds pin_visible_image_rect(const PinImageTransform& transform) {
    const double scale = transform.scale();
    // Written as a negation so that NaN is caught too, before the divisions below.
    if (!(scale > 0) || !std::isfinite(scale)) return {};
    // Inverts view = image × scale + origin at the client's edges. With scale 2, origin x -100,
    // client width 400 and image width 800, the visible part runs from 50 to 250.
    const double x0 = std::clamp(-transform.origin_x() / scale, 0.0, static_cast<double>(transform.image_width));
    const double y0 = std::clamp(-transform.origin_y() / scale, 0.0, static_cast<double>(transform.image_height));
    const double x1 =
        std::clamp((transform.client_width - transform.origin_x()) / scale, 0.0, static_cast<double>(transform.image_width));
    const double y1 =
        std::clamp((transform.client_height - transform.origin_y()) / scale, 0.0, static_cast<double>(transform.image_height));
    // An image wholly outside the client has both edges clamped to the same side, which ends here
    // as an empty rectangle.
    if (x1 <= x0 || y1 <= y0) return {};
    return {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0), static_cast<float>(y1 - y0)};
}

}  // namespace brivanta::pin_window
