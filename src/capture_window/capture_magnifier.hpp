#pragma once

#include <optional>

#include "canvas/magnifier_panel.hpp"
#include "canvas/magnifier_sample.hpp"
#include "capture_view/capture_view.hpp"
#include "ui/element.hpp"

// The magnifier of the capture window: before an area is chosen, the pixels round the pointer
// enlarged beside it, with the colour under the pointer and its desktop coordinates.
namespace brivanta::capture_window {

// The read-out of the colour sampled at the view's pointer, in the format its Shift and P keys
// chose: the coordinates relative to the selection, or to the canvas origin without one.
canvas::ReadoutInput magnifier_readout_input(const capture_view::CaptureView& view, std::uint32_t colour);

// Moves the view's pointer pixel to the system pointer at `cursor` (desktop pixels; none when it
// could not be read).
canvas::PointerSync sync_view_pointer(capture_view::CaptureView& view,
                                      const std::optional<core::Point<std::int32_t>>& cursor);

class CaptureMagnifier {
public:
    // The panel for this frame, none while it is not allowed or the pointer is off the canvas.
    // The sample is taken again only when the pointer pixel or the cursor overlay changed.
    std::optional<ui::Element> render(const capture_view::CaptureView& view);
    bool has_sample() const { return sampler_.sample() != nullptr; }
    // Forgets the sample: the next panel samples afresh from where the pointer is then.
    void drop_sample() { sampler_ = {}; }

private:
    canvas::MagnifierSampler sampler_;
};

}  // namespace brivanta::capture_window
