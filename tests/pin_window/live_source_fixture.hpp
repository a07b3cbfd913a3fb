#pragma once

#include "pin_window/live/live_pin_geometry.hpp"

namespace brivanta::pin_window::testing {

// A shown source window: the window itself at (100, 80), 800 × 600, inside a frame from (96, 60).
inline LiveSourceState visible_source() {
    LiveSourceState state;
    state.window_rect = {96, 60, 808, 624};
    state.frame_rect = {100, 80, 800, 600};
    state.client_origin = {100, 80};
    state.client_size = {800, 600};
    state.status = LiveSourceStatus::visible;
    return state;
}

}  // namespace brivanta::pin_window::testing
