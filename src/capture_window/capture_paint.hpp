#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "capture_view/capture_view.hpp"
#include "ui/element.hpp"
#include "ui/painter.hpp"

// How the capture window draws the lower part of its canvas. The plain painter here shows the
// frozen desktop with the captured pointer (while its switch is on), the annotations rendered
// through the scene renderer and the dimming outside the area (or the hovered rectangle); the
// canvas module's elements (the finish preview, frame, handles, lasso, guides, hover frame and
// editing overlays) are laid over it.
namespace brivanta::capture_window {

// The plain painter; it keeps its prepared images (the frozen desktop plain and dimmed, the canvas
// composed with its annotations) between frames. A frame is prepared before it is painted, so
// that the window knows which of its pixels the frame changes before it paints any.
class CapturePainter {
public:
    CapturePainter();

    // Brings the prepared images up to `view` and tells where (window logical pixels) the frame
    // shows otherwise than the one prepared before it: the whole canvas for the first frame, a
    // new frozen desktop or scale; the parts of the area or the hovered rectangle that moved;
    // the part of the area a drawing step repainted. `scale` is device pixels per logical pixel.
    std::vector<ui::Bounds> prepare(capture_view::CaptureView& view, float scale) const;
    // Draws the prepared frame into the window's canvas.
    void paint(ui::Painter& painter) const;
    // Prepares and draws one frame of `view` into `bounds` (logical pixels).
    void operator()(capture_view::CaptureView& view, const ui::Bounds& bounds, ui::Painter& painter, float scale) const;

    // What identifies this painter's frames to the window (`ui::Element::paint_key`).
    std::uint64_t key() const;
    // How many times a scene was composed (rendered) into the canvas so far.
    std::uint64_t compositions() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

CapturePainter plain_capture_painter();

// The bands of `canvas` outside `area` (top, bottom, left, right), in canvas pixels; the whole
// canvas without an area.
std::vector<image::PixelRect> dim_bands(const image::PixelRect& canvas, const std::optional<image::PixelRect>& area);

}  // namespace brivanta::capture_window
