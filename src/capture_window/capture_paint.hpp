#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "capture_view/capture_view.hpp"
#include "ui/element.hpp"
#include "ui/painter.hpp"

// How the capture window draws the lower part of its canvas, behind one function type. The plain
// painter here shows the frozen desktop with the captured pointer (while its switch is on), the
// annotations rendered through the scene renderer and the dimming outside the area (or the hovered
// rectangle); the canvas module's elements (the finish preview, frame, handles, lasso, guides,
// hover frame and editing overlays) are laid over it.
namespace brivanta::capture_window {

// Draws `view` into the window's canvas `bounds` (logical pixels); `scale` is device pixels per
// logical pixel.
using CapturePainter = std::function<void(capture_view::CaptureView& view, const ui::Bounds& bounds, ui::Painter& painter,
                                          float scale)>;

// The plain painter; it keeps its prepared images (the frozen desktop plain and dimmed, the canvas
// composed with its annotations) between frames.
CapturePainter plain_capture_painter();

// The bands of `canvas` outside `area` (top, bottom, left, right), in canvas pixels; the whole
// canvas without an area.
std::vector<image::PixelRect> dim_bands(const image::PixelRect& canvas, const std::optional<image::PixelRect>& area);

}  // namespace brivanta::capture_window
