#pragma once

#include "capture_view/capture_host.hpp"
#include "capture_view/capture_view.hpp"

// The keys of the magnifier before an area is chosen: Shift and P switch its read-out, C copies
// the colour it shows.
namespace brivanta::capture_view {

// Whether the view lets the magnifier show: switched on, no area chosen or being drawn, nothing
// selected or open (popup, text edit) and no save, refresh or hand-over running.
bool magnifier_allowed(const CaptureView& view);

// Takes the Shift and P keys held now as the starting point of the magnifier's key handling when
// it has just become allowed (each frame and before C copies).
void sample_hover_modifier_keys(CaptureView& view);

// The modifier keys changed: the new Shift with P as held. True when the read-out switched.
bool hover_modifiers_changed(CaptureView& view, bool shift);

// P went down (not repeated) or up, with Shift as given. True when the read-out switched.
bool hover_p_key(CaptureView& view, bool down, bool shift);

// Copies the magnifier's colour, in its read-out format, for the system cursor's pixel. With no
// sample there ("当前放大镜取色不可用") or a position outside the desktop's coordinates
// ("当前取色坐标无效") the status line says so instead. Always changes the status line.
void copy_magnifier_colour(CaptureView& view, CaptureHost& host);

}  // namespace brivanta::capture_view
