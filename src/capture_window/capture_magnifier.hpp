#pragma once

#include <optional>

#include "canvas/magnifier_sample.hpp"
#include "capture_view/capture_view.hpp"
#include "ui/element.hpp"

// The magnifier of the capture window: before an area is chosen, the pixels round the pointer
// enlarged beside it, with the colour under the pointer and its desktop coordinates.
namespace brivanta::capture_window {

// Whether the view lets the magnifier show: switched on, no area chosen or being drawn, nothing
// selected or open (popup, text edit) and no save, refresh or hand-over running.
bool magnifier_allowed(const capture_view::CaptureView& view);

class CaptureMagnifier {
public:
    // The panel for this frame, none while it is not allowed or the pointer is off the canvas.
    // The sample is taken again only when the pointer pixel or the cursor overlay changed.
    std::optional<ui::Element> render(const capture_view::CaptureView& view);

private:
    canvas::MagnifierSampler sampler_;
};

}  // namespace brivanta::capture_window
