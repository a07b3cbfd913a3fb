#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include "ui/element.hpp"

// What a pin draws over its image for recognised text: the selection highlight with the keyboard
// caret, the selected-text tools and the sweep that shows a recognition running. Rebuilt from the
// view's state on every render.
namespace brivanta::pin_window {

class PinView;

// The sweep band inside a target `height` pixels high, `elapsed` after the job started: it runs
// down and back once every 1.6 seconds, eased at both ends.
struct SweepBand {
    // From the target's top.
    double offset = 0;
    double height = 0;
    std::uint8_t alpha = 72;
    friend bool operator==(const SweepBand&, const SweepBand&) = default;
};
SweepBand recognition_sweep_band(double height, std::chrono::nanoseconds elapsed);

// The overlays of the pin's recognised text, in drawing order.
std::vector<ui::Element> pin_ocr_overlays(PinView& view, ui::Window& window);

} // namespace brivanta::pin_window
