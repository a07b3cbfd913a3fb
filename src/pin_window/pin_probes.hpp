#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

#include "core/error.hpp"
#include "pin_window/pin_shadow.hpp"
#include "platform/types.hpp"

// What the built-in pin self-tests read from and do to real pin windows of this process. Each
// probe proves the window's identity before it trusts or touches anything, and answers with its
// own fixed text when that fails.
namespace brivanta::pin_window {

class PinView;

// The screen colour under a point of an own pin.
struct PinPixel {
    std::uint8_t blue = 0, green = 0, red = 0;
    friend bool operator==(const PinPixel&, const PinPixel&) = default;
};
// (x, y) are client coordinates of the pin window in physical pixels. The read is refused while
// another window covers the point, and when the pin moved, hid or lost its mark meanwhile.
core::Result<PinPixel> read_pin_window_pixel(platform::NativeWindow pin, std::int32_t x, std::int32_t y);
core::Result<PinPixel> read_own_pin_pixel(const PinView& view, std::int32_t x, std::int32_t y);

// A pin a self-test placed and marked with `Brivanta.PinAlignment.Owner` = token.
inline constexpr std::string_view kPinAlignmentOwnerProperty = "Brivanta.PinAlignment.Owner";
struct PinAlignmentRecord {
    std::uint64_t token = 0;
    platform::NativeWindow pin = 0;
    std::thread::id thread;
};
core::Result<void> check_pin_alignment_owner(const PinAlignmentRecord& record);

// The part of a pin window on its monitor's work area that a self-test may watch, relative to the
// window: at most 480 × 360, refused with "长图自有屏内 ROI 不足" when under 80 × 100.
core::Result<platform::PhysicalRect> pin_on_screen_region(const platform::PhysicalRect& window,
                                                          const platform::PhysicalRect& work);
// Where a long image pin goes to show its "top", "middle" or "bottom" part at a zoom.
core::Result<platform::PhysicalRect> pin_observation_placement(std::string_view where, float zoom,
                                                               const platform::PhysicalRect& window,
                                                               const platform::PhysicalRect& work);

// The shadow's state as a JSON object (members in a fixed order); "原 Pin 没有阴影 RAII" for a pin
// without a shadow.
core::Result<std::string> pin_shadow_probe_json(const PinView& view);
std::string pin_shadow_probe_text(const PinShadow& shadow, const PinShadowDiagnostics& diagnostics);

}  // namespace brivanta::pin_window
