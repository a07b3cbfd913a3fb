#pragma once

#include <cstdint>

#include "core/error.hpp"
#include "core/geometry.hpp"

// Dragging the long capture's area by its move grip or one of its eight resize handles: the
// situation at the press is frozen into a gesture, and every pointer position then gives the new
// area, clamped to the desktop, the size limits and the pixel budget. Physical desktop pixels.
namespace brivanta::long_clip {

// Clockwise from the top; 0 is the move grip.
enum class AreaHandle : std::uint8_t {
    Move = 0,
    Top = 1,
    TopRight = 2,
    Right = 3,
    BottomRight = 4,
    Bottom = 5,
    BottomLeft = 6,
    Left = 7,
    TopLeft = 8,
};

// The directions a move may take; the first two equal the scroll-axis flag.
enum class MoveConstraint : std::uint8_t { Vertical = 0, Horizontal = 1, Free = 2 };

struct AreaGesture {
    std::int64_t desktop_left = 0;
    std::int64_t desktop_top = 0;
    std::int64_t desktop_right = 0;
    std::int64_t desktop_bottom = 0;
    core::DesktopRect start_area;
    std::uint64_t gesture_id = 0;
    std::int32_t pointer_x = 0;
    std::int32_t pointer_y = 0;
    std::int64_t min_width = 0;
    std::int64_t min_height = 0;
    AreaHandle handle = AreaHandle::Move;
    MoveConstraint constraint = MoveConstraint::Free;
};

struct AreaGestureStart {
    std::uint64_t gesture_id = 0;  // the caller's token for the pressed grip or handle; never 0
    core::DesktopRect area;
    core::Point<std::int32_t> pointer;
    AreaHandle handle = AreaHandle::Move;
    MoveConstraint constraint = MoveConstraint::Free;
    core::DesktopRect desktop;
    bool horizontal = false;
    std::uint32_t min_along = 0;  // the scroll axis's smallest side before the 64-pixel floor
};

core::Result<AreaGesture> check_area_gesture(const AreaGestureStart& start);
core::Result<core::DesktopRect> resolve_area_gesture_rect(const AreaGesture& gesture, std::int32_t pointer_x,
                                                          std::int32_t pointer_y);
core::Result<core::DesktopRect> finish_area_gesture_rect(const AreaGesture& gesture, std::int64_t x, std::int64_t y,
                                                         std::int64_t width, std::int64_t height);

}  // namespace brivanta::long_clip
