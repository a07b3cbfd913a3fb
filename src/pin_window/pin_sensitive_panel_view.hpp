#pragma once

#include <vector>

#include "ui/element.hpp"

namespace brivanta::ui {
class Window;
}  // namespace brivanta::ui

// What a pin draws for sensitive text: while the review is closed the "pin-sensitive-open" button
// in the bottom right corner, while it is open the panel in the top left (title, one row per
// candidate, the count and the mosaic, blur and cancel buttons) and the canvas that fills every
// candidate's regions over the image. The canvas's paint records what it painted in the sensitive
// cell and claims an armed click, whose commit runs after the frame.
namespace brivanta::pin_window {

class PinView;

// Nothing while the pin has no reviewable recognition.
std::vector<ui::Element> pin_sensitive_overlays(PinView& view, ui::Window& window);

}  // namespace brivanta::pin_window
