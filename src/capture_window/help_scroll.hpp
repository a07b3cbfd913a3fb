#pragma once

#include <optional>

#include "ui/input.hpp"
#include "ui/box_model.hpp"

// The keys of the open help overlay: they scroll its list as the wheel does.
namespace brivanta::capture_window {

// The wheel turn (in pixels, at the panel's centre) a key makes on the help: Up and Down a line,
// Page Up and Page Down the panel's height less two lines, Home and End to the ends. None for
// any other key, or with Ctrl, Alt, Win or Fn held.
std::optional<ui::ScrollWheelEvent> help_scroll_wheel(const ui::KeyDownEvent& key, const ui::Bounds& panel);

}  // namespace brivanta::capture_window
