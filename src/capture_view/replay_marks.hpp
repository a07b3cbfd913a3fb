#pragma once

#include <cstdint>
#include <optional>

#include "core/geometry.hpp"

// The marks a replayed first-surface record carries into the capture window while it is
// dispatched, so that the window's handlers do not act a second time on what the first surface
// already did.
namespace brivanta::capture_view {

// The press the first surface received for a replayed primary press.
struct FirstSurfacePress {
    core::Point<std::int32_t> pixel;
    std::int64_t received_qpc = 0;
};

struct ReplayMarks {
    bool control_text_key = false;  // A: a control-text key the first surface did not act on
    bool enter = false;             // B: an Enter key-down the first surface did not act on
    bool nudge_key = false;         // C: a nudge key-down (the surface already moved the pointer)
    bool dispatching = false;       // D: a replayed record is being dispatched
    std::optional<FirstSurfacePress> first_surface_press;
    bool any() const { return control_text_key || enter || nudge_key || dispatching || first_surface_press; }
    void clear() { *this = {}; }
};

}  // namespace brivanta::capture_view
