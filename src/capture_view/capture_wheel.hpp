#pragma once

#include <chrono>
#include <cstdint>

#include "annotation/editor/editor.hpp"
#include "capture_view/capture_host.hpp"
#include "capture_view/capture_view.hpp"
#include "ui/input.hpp"

// The wheel over the capture canvas: before an area exists it walks the control layers of the
// hovered window; over the area it grows or shrinks it, or steps the style value of the current
// tool or the focused object. Fractions of a notch add up within one wheel gesture.
namespace brivanta::capture_view {

// One wheel event as the view takes it.
struct CaptureWheel {
    core::Point<std::int32_t> pixel;  // the pointer, canvas pixels
    float notches = 0;                // `ui::wheel_notches` of the event
    ui::Modifiers modifiers;
};

// What the wheel at `pixel` acts on: an editor style target over the area when the tool steps
// one, else the area itself (kWheelTargetArea) while nothing else is going on, else none
// (kWheelTargetNone). Outside the area the wheel acts on nothing.
std::uint8_t wheel_target_at_pointer(const annotation::AnnotationEditor& editor, core::Point<std::int32_t> pixel,
                                     bool shift, bool ctrl, bool drag_busy, bool input_busy);

// The wheel listener of the canvas; true when something visible changed.
bool capture_view_scroll_wheel(CaptureView& view, const CaptureWheel& wheel, std::chrono::steady_clock::time_point now,
                               CaptureHost& host);

}  // namespace brivanta::capture_view
