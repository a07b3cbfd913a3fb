#pragma once

#include <optional>

#include "capture_view/capture_view.hpp"
#include "ui/element.hpp"

// The small overlays in the corner of the capture's monitor, decided from the capture view: the
// shortcut card before an area exists, and the status chip with the status line or the hint of a
// click the editor waits for; and the monitor the full shortcut help is centred on.
namespace brivanta::capture_window {

// The card: before an area exists, with nothing pressed or open, no status text and no click
// awaited, while the process-wide switch is on; with the capture's quick action as its last line.
std::optional<ui::Element> capture_hint_card(const capture_view::CaptureView& view);

// The chip: while a status text exists or the editor waits for an arrow's end or the next node of
// a polyline.
std::optional<ui::Element> capture_status_chip(const capture_view::CaptureView& view);

// The screen under the selection's centre, else under the pointer, else the capture's current
// screen; logical pixels.
ui::Bounds capture_help_monitor(const capture_view::CaptureView& view);

}  // namespace brivanta::capture_window
