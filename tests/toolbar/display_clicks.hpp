#pragma once

#include "core/geometry.hpp"
#include "ui/window.hpp"

namespace brivanta::toolbar {

// A left click at a point of the window, dispatched at once.
inline void click_at(ui::Window& window, core::PointF at) {
    window.dispatch_input(ui::MouseDownEvent{ui::MouseButton::left, {at.x, at.y}, {}, 1});
    window.dispatch_input(ui::MouseUpEvent{ui::MouseButton::left, {at.x, at.y}, {}, 1});
}

}  // namespace brivanta::toolbar
