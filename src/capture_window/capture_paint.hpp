#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "capture_view/capture_view.hpp"
#include "ui/element.hpp"
#include "ui/painter.hpp"
#include "ui/render_image.hpp"

// How the capture window draws its view, behind one function type so that the capture canvas can
// take the drawing over. The plain painter here shows the frozen desktop, the dimming outside the
// area, the finish the output will wear round the area, the area's frame and handles, the
// annotations rendered through the scene renderer, the hovered window and the status line. The
// selection bar over the canvas shows the area's size.
namespace brivanta::capture_window {

// Draws `view` into the window's canvas `bounds` (logical pixels); `scale` is device pixels per
// logical pixel.
using CapturePainter = std::function<void(capture_view::CaptureView& view, const ui::Bounds& bounds, ui::Painter& painter,
                                          float scale)>;

// The plain painter; it keeps its prepared images (the frozen layers, the rendered area, the
// finish preview) between frames.
CapturePainter plain_capture_painter();

// Dimming of everything outside the area: black at 119/255, as the first surface shows it.
inline constexpr ui::Rgba kDimColour{0, 0, 0, 119};
// The crosshair guides' colour: white at 96/255.
inline constexpr ui::Rgba kGuideColour{255, 255, 255, 0x60};
// The frame and handle colour.
inline constexpr ui::Rgba kFrameColour{0x1E, 0x90, 0xFF, 255};

// The bands of `canvas` outside `area` (top, bottom, left, right), in canvas pixels; the whole
// canvas without an area.
std::vector<image::PixelRect> dim_bands(const image::PixelRect& canvas, const std::optional<image::PixelRect>& area);

// The eight handle squares of the area (corners, then edge midpoints), `side` pixels wide, centred
// on the frame.
std::vector<image::PixelRect> handle_boxes(const image::PixelRect& area, std::uint32_t side);

}  // namespace brivanta::capture_window
