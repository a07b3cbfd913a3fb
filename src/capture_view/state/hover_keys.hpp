#pragma once

// The magnifier's read-out format and the Shift and P keys that switch it: a fresh press of
// Shift flips the colour between "#RRGGBB" and "rgb(r, g, b)", one of P flips the coordinates
// between the desktop and the selection (or canvas) origin. A key already held when hovering
// becomes possible switches nothing; it counts once it is released and pressed again.
namespace brivanta::capture_view {

struct HoverKeys {
    bool rgb_colour = false;            // off: "#RRGGBB"
    bool relative_coordinates = false;  // off: desktop coordinates
    // The keys as the latest key events left them.
    bool shift_down = false;
    bool p_down = false;
    // The keys at the last sample, and whether hovering was possible then.
    bool shift_sampled = false;
    bool p_sampled = false;
    bool hover_allowed = false;
};

// Takes the keys held now as the sampled ones when hovering has just become possible, without
// switching anything; remembers whether it is possible.
void sample_hover_keys(HoverKeys& keys, bool hover_allowed);

// Takes the keys held now as the sampled ones, as when the magnifier is switched: a key held
// through the switch does not flip the read-out.
void resample_hover_keys(HoverKeys& keys);

// A new state of the two keys: while hovering was possible before and still is, a key that was up
// and is down now flips its switch. True when a switch flipped.
bool apply_hover_keys(HoverKeys& keys, bool hover_allowed, bool shift, bool p);

}  // namespace brivanta::capture_view
