#pragma once

#include <cstdint>

#include <QTransform>

#include "ocr/find/find_state.hpp"
#include "ui/box_model.hpp"

namespace brivanta::ui {
class Window;
}  // namespace brivanta::ui

// Where the pin draws its image inside the window: image pixels to window device pixels, the
// window's scale factor, and the part of the image the window shows. Overlays over the image
// (selection, find outline, sensitive candidates) and the snapshots that tell a painted overlay
// from the current one are made from it.
namespace brivanta::pin_window {

class PinView;

struct PinImageTransform {
    QTransform device;
    float scale_factor = 1;
    std::uint32_t image_width = 0, image_height = 0;
    std::uint32_t client_width = 0, client_height = 0;

    // Image pixels → logical window pixels.
    ui::Point to_view(double x, double y) const;
    // The image's origin and scale in device pixels.
    double origin_x() const { return device.dx(); }
    double origin_y() const { return device.dy(); }
    double scale() const { return device.m11(); }
};

PinImageTransform pin_image_transform(const PinView& view, const ui::Window& window);

// The part of the image inside the window, in image pixels; empty (zero size) when none shows.
ocr::FindBounds pin_visible_image_rect(const PinImageTransform& transform);

}  // namespace brivanta::pin_window
