#pragma once

#include <optional>
#include <vector>

#include "ui/element.hpp"

namespace brivanta::ui {
class Window;
}  // namespace brivanta::ui

// What a pin draws for its open find bar: the bar 8 px inside the pin's top or bottom left
// corner (its query field, counter, buttons, mark-kind menu and message line) and the canvas
// over the image that outlines the current match. The canvas's paint records what it painted in the find cell, claims an armed
// click and queues its commit and any refresh the bar asked for after the frame.
namespace brivanta::pin_window {

class PinView;

// Nothing while no bar is open.
std::vector<ui::Element> pin_find_overlays(PinView& view, ui::Window& window);

// On a small pin the bar at the top would hide the very match it found: it moves to the bottom
// edge while the current match's middle lies in the upper half of the window. `match_top` and
// `match_bottom` are in window pixels; none without a current match.
bool find_bar_goes_below(std::optional<float> match_top, std::optional<float> match_bottom, float window_height);

// Whether an open bar sits at the pin's top edge now (other panels keep clear of it there).
bool pin_find_bar_at_top(const PinView& view, const ui::Window& window);

}  // namespace brivanta::pin_window
