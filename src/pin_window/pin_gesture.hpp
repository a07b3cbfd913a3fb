#pragma once

#include <cstdint>
#include <optional>

#include "platform/types.hpp"

// The window gesture of a pin's left button: moving the window, resizing it from a corner with
// its aspect kept, or starting a drag-out. Pure; the pin view starts, tracks and ends it.
namespace brivanta::pin_window {

inline constexpr std::uint32_t kMinGestureSide = 24;
inline constexpr std::uint32_t kMaxGestureSide = 16384;

struct WindowGesture {
    enum class Mode : std::uint8_t { resize_right = 0, resize_left = 1, move = 2, drag_out = 4 };
    Mode mode = Mode::move;
    // Where the press was (screen pixels) and the window rectangle then.
    double start_x = 0;
    double start_y = 0;
    platform::PhysicalRect start_rect;
    // A corner resize from a top corner (the bottom edge stays).
    bool top_edge = false;
    // The pointer has left the threshold square; it stays set.
    bool moved = false;
    // The side of that square, ceil(3 × scale) screen pixels.
    double threshold = 3;
};

// What a press at (x, y) of a w × h window (logical pixels) starts: a corner resize within 9
// pixels of a corner in both directions (the left-hand mode when nearer the left edge, `top_edge`
// when nearer the top), else a move. While the annotation toolbar shows every press moves.
struct GestureStart {
    WindowGesture::Mode mode = WindowGesture::Mode::move;
    bool top_edge = false;
};
GestureStart pin_gesture_start(double x, double y, double width, double height, bool annotation_toolbar_shown);

// The window rectangle for the pointer at (x, y) (screen pixels): none until the pointer has
// left the threshold square (then `moved` is set). A move shifts the start rectangle; a resize
// scales it by the larger of the two axes' changes, keeping the aspect, at least 24 pixels on
// the short side and at most 16384 on the long one, the corner opposite the pressed one fixed.
std::optional<platform::PhysicalRect> pin_gesture_rect(WindowGesture& gesture, double x, double y);

}  // namespace brivanta::pin_window
