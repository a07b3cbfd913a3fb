#pragma once

#include <cstdint>
#include <string>

#include "core/geometry.hpp"
#include "image/pixel_rect.hpp"

// The records the view's selection part carries: the hover frame, the size input's origin and a
// corner-radius drag.
namespace brivanta::capture_view {

using image::PixelRect;

// The frame drawn around what the pointer hovers before an area exists, with its label. The window
// steadies it over time, so it may differ from the hover target, the rectangle a click selects.
struct HoverFrame {
    PixelRect rect;
    std::string label;
    friend bool operator==(const HoverFrame&, const HoverFrame&) = default;
};

// What the selection size input saw when it opened, to tell a stale popup from a live one.
struct SelectionSizeOrigin {
    PixelRect selection;  // canvas pixels
    PixelRect canvas;
    std::uint64_t source_stamp = 0;
    friend bool operator==(const SelectionSizeOrigin&, const SelectionSizeOrigin&) = default;
};

// A drag of one of the selection's corner-radius handles, from its press to its release.
struct SelectionRadiusDrag {
    std::uint8_t corner = 0;   // 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left
    core::PointF direction;    // the corner's inward diagonal
    core::PointF start;        // the press, canvas pixels
    float start_radius = 0;
    float largest = 0;         // half the area's shorter side at the press
};

}  // namespace brivanta::capture_view
