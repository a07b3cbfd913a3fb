#pragma once

#include <optional>

#include "capture_view/capture_view.hpp"

// The window or control under the pointer before an area exists: what a click selects.
namespace brivanta::capture_view {

// Stores the target the pointer is over. A target that does not lie wholly inside the canvas
// counts as none. Only a change is stored: it ends a press held on the old target and moves
// the hover generation, so a probe answer for the old target is known stale. True on a change.
bool set_capture_hover_target(CaptureView& view, std::optional<PixelRect> target);

// The view took over what the pointer hovers (a press on it, a new area press): the control
// probe starts afresh, so an answer still on its way for the old state is known stale and no
// cached result of it is offered again. The window's probe follows the restart count.
void restart_control_probe(CaptureView& view);

}  // namespace brivanta::capture_view
