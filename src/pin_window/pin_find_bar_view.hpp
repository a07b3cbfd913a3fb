#pragma once

#include <vector>

#include "ui/element.hpp"

namespace brivanta::ui {
class Window;
}  // namespace brivanta::ui

// What a pin draws for its open find bar: the bar at (8, 8) inside the pin (its query field,
// counter, buttons, mark-kind menu and message line) and the canvas over the image that outlines
// the current match. The canvas's paint records what it painted in the find cell, claims an armed
// click and queues its commit and any refresh the bar asked for after the frame.
namespace brivanta::pin_window {

class PinView;

// Nothing while no bar is open.
std::vector<ui::Element> pin_find_overlays(PinView& view, ui::Window& window);

}  // namespace brivanta::pin_window
