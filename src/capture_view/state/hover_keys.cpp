/*
 * Finds fresh presses by comparing each key state with the last sample, which every event then
 * replaces.
 */
#include "capture_view/state/hover_keys.hpp"

namespace brivanta::capture_view {

void sample_hover_keys(HoverKeys& keys, bool hover_allowed) {
    // Must precede the assignment below, because the old flag reveals that hovering has just
    // become possible.
    if (hover_allowed && !keys.hover_allowed) resample_hover_keys(keys);
    keys.hover_allowed = hover_allowed;
}

void resample_hover_keys(HoverKeys& keys) {
    keys.shift_sampled = keys.shift_down;
    keys.p_sampled = keys.p_down;
}

bool apply_hover_keys(HoverKeys& keys, bool hover_allowed, bool shift, bool p) {
    // Shift arriving while the stored flag is false flips nothing but is sampled as down, so
    // holding it flips nothing later.
    const bool live = hover_allowed && keys.hover_allowed;
    const bool flip_colour = live && shift && !keys.shift_sampled;
    const bool flip_coordinates = live && p && !keys.p_sampled;
    if (flip_colour) keys.rgb_colour = !keys.rgb_colour;
    if (flip_coordinates) keys.relative_coordinates = !keys.relative_coordinates;
    keys.shift_down = keys.shift_sampled = shift;
    keys.p_down = keys.p_sampled = p;
    keys.hover_allowed = hover_allowed;
    return flip_colour || flip_coordinates;
}

}  // namespace brivanta::capture_view
