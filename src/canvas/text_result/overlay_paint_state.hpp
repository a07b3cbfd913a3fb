#pragma once

#include <optional>

#include <QTransform>

#include "render/capture_content_key.hpp"

// The shared cell through which the text overlay's painter tells the view what it last painted,
// and the pointer-capture check the overlay's handlers run before acting on a press or release.
namespace brivanta::canvas {

// The text layer's view transform: image pixels to window device pixels (scale, then offset).
struct OverlayViewTransform {
    float scale = 1;
    float x = 0;
    float y = 0;
    QTransform matrix() const { return QTransform(scale, 0, 0, scale, x, y); }
    friend bool operator==(const OverlayViewTransform&, const OverlayViewTransform&) = default;
};

struct OverlayPaintState {
    std::optional<OverlayViewTransform> transform;
    std::optional<render::CaptureContentKey> key;  // the painted result's key, while hovered
};

// Stores the transform (and, with `with_key`, the overlay result's key, else none) when the painted
// result is the overlay's current one; false, storing nothing, when it is not.
bool record_overlay_paint_state(OverlayPaintState& cell, const void* overlay_result, const void* painted_result,
                                const OverlayViewTransform& transform, const render::CaptureContentKey& result_key,
                                bool with_key);

// Who holds the mouse capture now.
enum class MouseCaptureHolder : std::uint8_t { none, this_window, other_window };

// Without an expectation: whether nobody holds the capture. Expecting it held: this window holds
// it and the primary button (the right one when the buttons are swapped) is physically down.
bool pointer_capture_consistent(MouseCaptureHolder holder, bool expect_held, bool left_down, bool right_down,
                                bool buttons_swapped);

}  // namespace brivanta::canvas
