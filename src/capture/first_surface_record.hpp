#pragma once

#include <cstdint>
#include <optional>

#include "capture/first_surface_input.hpp"
#include "capture/first_surface_wheel.hpp"
#include "core/geometry.hpp"
#include "platform/surface_window.hpp"

namespace brivanta::capture {

// Turns the surface window's X events into recorded window messages (`NativeInputEvent`): the
// modifier state, the left press a pointer event belongs to (for drag and double-click
// detection), double clicks, wheel notches and key repeats, as the capture window expects them.
class NativeInputRecorder {
public:
    // The system's double-click time and rectangle; X has no setting for them, so the common
    // desktop defaults stand in.
    static constexpr std::uint32_t kDoubleClickMs = 500;
    static constexpr std::int32_t kDoubleClickSlop = 2;

    NativeInputRecorder(core::DesktopRect bounds, WheelSettings wheel) : bounds_(bounds), wheel_(wheel) {}

    // While input is blocked (the window is not yet shown), pointer and key events are dropped;
    // paints, closes and focus changes still go through.
    void set_input_blocked(bool blocked) { input_blocked_ = blocked; }
    void reset_click_tracking() { tracking_ = false; }

    // None for an event that records nothing (a wake message, a wheel button's release).
    std::optional<NativeInputEvent> record(const platform::SurfaceEvent& event, std::int64_t received_qpc);

private:
    std::optional<NativeInputEvent> pointer(const platform::SurfaceEvent& event, NativeInputEvent base);
    std::optional<NativeInputEvent> key(const platform::SurfaceEvent& event, NativeInputEvent base);
    void track_press(NativeInputEvent& recorded, std::int32_t x, std::int32_t y);

    core::DesktopRect bounds_;
    WheelSettings wheel_;
    bool input_blocked_ = true;
    bool tracking_ = false;
    std::uint64_t press_serial_ = 0;
    std::int32_t press_x_ = 0, press_y_ = 0;
    std::optional<std::uint32_t> last_left_press_ms_;
    std::int32_t last_left_x_ = 0, last_left_y_ = 0;
};

}  // namespace brivanta::capture
