#pragma once

#include <cstdint>
#include <utility>

#include "core/error.hpp"
#include "platform/types.hpp"

namespace brivanta::ui {
class Window;
}  // namespace brivanta::ui

// "Pin another copy": a new pin of the same content (the original image, its adjustments with
// their history, the drawing with its history, a capture pin's capture) at the same zoom, 24
// pixels right of and below the pin.
namespace brivanta::pin_window {

class PinView;

// The copy's top-left: the window's top-left + (24, 24). A side at 2147483624 or more is refused
// ("复制贴图横坐标溢出" / "复制贴图纵坐标溢出").
core::Result<std::pair<std::int32_t, std::int32_t>> duplicate_pin_origin(const platform::PhysicalRect& window);

core::Result<void> duplicate_pin(PinView& view, ui::Window& window);

} // namespace brivanta::pin_window
