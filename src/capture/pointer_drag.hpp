#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/geometry.hpp"
#include "platform/types.hpp"

// The mouse-capture rule every dragging view of the GUI program follows, and the small pointer
// routines built on it: a view takes the pointer on the press and, on every way out of the drag,
// writes its idle state first and then gives the pointer back only while its own window still holds
// it, so a button-up that arrives after another window took the pointer leaves that window alone.
namespace brivanta::capture {

// Who holds the pointer (the design's GetCapture), and taking and giving it back. Each window
// family answers for its own windows; 0 means no window holds it.
class PointerCapture {
public:
    virtual ~PointerCapture() = default;
    virtual platform::NativeWindow holder() const = 0;
    // False when the window could not take the pointer.
    virtual bool take(platform::NativeWindow window) = 0;
    // A failed release is not reported: there is nothing a view could do about it.
    virtual void release() = 0;
};

// Gives the pointer back when `own` (non-zero) holds it. The caller has already written its idle
// drag state.
void release_pointer_if_held(platform::NativeWindow own, PointerCapture& capture);

// Ends a drag: the idle state first, then the release under the rule above.
template <class State>
void end_pointer_drag(State& state, State idle, platform::NativeWindow own, PointerCapture& capture) {
    state = idle;
    release_pointer_if_held(own, capture);
}

// A logical window point on the screen: each coordinate round(v × scale) (NaN 0, kept in the 32-bit
// range), then moved by the window's client origin; none when the sum leaves the 32-bit range.
std::optional<core::Point<std::int32_t>> client_to_screen_point(core::PointF logical, float scale,
                                                                core::Point<std::int32_t> client_origin);

// The pin drag kind that is the only one a pin in its restricted mode may start.
inline constexpr std::uint8_t kPinDragKindRestricted = 4;

struct PinDragRequest {
    // The pin view's two states that forbid dragging, and its restricted mode.
    bool blocked = false;
    bool restricted = false;
    std::uint8_t kind = 0;
    bool flag = false;
    // The rectangle the pin keeps, else the window's as read now (none: it could not be read).
    std::optional<platform::PhysicalRect> kept_rect;
    std::optional<platform::PhysicalRect> window_rect;
    core::PointF press;  // logical window point
    float scale = 1;
    core::Point<std::int32_t> client_origin;
    platform::NativeWindow window = 0;
};

struct PinDragStart {
    core::Point<std::int32_t> press_screen;
    core::Point<std::int32_t> window_origin;
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    std::int32_t threshold = 3;  // ceil(3 × scale) physical pixels
    std::uint8_t kind = 0;
    bool flag = false;
    bool moved = false;
};

// Starts a pin window drag: refused while a blocking state holds, for any kind but the restricted
// one in restricted mode, without a rectangle, when the press has no screen point, or when the
// window did not get the pointer.
std::optional<PinDragStart> begin_pin_window_drag(const PinDragRequest& request, PointerCapture& capture);

// The pin's next window geometry for a pointer move: none while the button is up or for the
// restricted drag kind, else what the pin's own drag computation gives.
template <class Compute>
auto pin_drag_motion(const PinDragStart& drag, core::Point<std::int32_t> pointer, bool left_down, Compute&& compute)
    -> decltype(compute(drag, pointer)) {
    if (!left_down || drag.kind == kPinDragKindRestricted) return {};
    return compute(drag, pointer);
}

// The capture view's press and move on detected smart-redaction regions.
struct SmartRedactionDrag {
    std::optional<std::size_t> region;
    core::PointF press;
    core::PointF current;
    float threshold = 4;  // 4 × scale logical pixels
    bool moved = false;
    bool dragging = false;
};

struct SmartRedactionPress {
    // The regions in logical view coordinates, the press, the scale and the regions' image size.
    std::span<const core::RectF> regions;
    core::PointF point;
    float scale = 1;
    std::uint32_t image_width = 0;
    std::uint32_t image_height = 0;
    // Capture the pointer even when no region was hit.
    bool capture_anyway = false;
    platform::NativeWindow window = 0;
};

// The press: the topmost region that holds the point (edges inside; regions are tested only for an
// image of non-zero size whose pixel count does not overflow), the threshold, and the drag with the
// pointer taken when a region was hit or the caller asks for it.
SmartRedactionDrag begin_smart_redaction_press(const SmartRedactionPress& press, PointerCapture& capture);

enum class SmartRedactionTrack : std::uint8_t { Idle, Tracking, Ended };

// A move: with the drag on and the left button down, the current point follows and `moved` is set
// for good once the distance from the press is positive and at least the threshold. With the
// button up or the view no longer ready the drag ends and the pointer is given back (the caller
// then cancels the view's transient interactions).
SmartRedactionTrack track_smart_redaction_drag(SmartRedactionDrag& drag, core::PointF point, bool left_down,
                                               bool view_ready, platform::NativeWindow own, PointerCapture& capture);

}  // namespace brivanta::capture
