#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "core/error.hpp"
#include "platform/types.hpp"
#include "ui/app.hpp"

// The first presentation of a pin window: the window is shown only once the UI layer has
// presented a frame of exactly the expected size at exactly the expected place. Every step is
// published as a property of the pin window, so other processes can follow the start-up.
namespace brivanta::pin_window {

inline constexpr std::string_view kPinMarkProperty = "Brivanta.Pin.v1";
inline constexpr std::string_view kPinStartingProperty = "Brivanta.Pin.Starting";
inline constexpr std::string_view kPinInitialVisibilityProperty = "Brivanta.Pin.InitialVisibility";
inline constexpr std::string_view kPinPreparedSerialProperty = "Brivanta.Pin.PreparedSerial";
inline constexpr std::string_view kPinPreparedSizeProperty = "Brivanta.Pin.PreparedSize";
inline constexpr std::string_view kPinPreparedUnixMsProperty = "Brivanta.Pin.PreparedUnixMs";
inline constexpr std::string_view kPinFirstShowSerialProperty = "Brivanta.Pin.FirstShowSerial";
inline constexpr std::string_view kPinStartupAbortedProperty = "Brivanta.Pin.StartupAborted";
inline constexpr std::string_view kPinOpacityProperty = "Brivanta.Pin.Opacity";

// A property counts as set when it is there with a value other than 0 and all bits one.
bool pin_property_is_set(std::uint64_t value);

// round(logical × scale) equals the expected side on both axes (false for a scale or side that is
// not a positive finite number).
bool viewport_matches_physical_size(float logical_width, float logical_height, float scale,
                                    std::uint32_t expected_width, std::uint32_t expected_height);

struct PinStartupRequest {
    ui::WindowHandle window;
    platform::PhysicalRect expected;
    // The shown pin takes the focus.
    bool activate = true;
    // The pin's whole-window opacity once shown.
    std::uint8_t opacity = 255;
    // Called once the exact-size first frame is presented and before the pin is made visible
    // (opacity, first-show marks, end of Starting): what must be kept by the time anyone can see
    // the pin, such as its workspace record.
    std::function<void()> before_reveal;
    // Called once with the outcome: the present serial of the first frame, or the failure.
    std::function<void(core::Result<std::uint64_t>)> done;
};

// Marks the window as a pin that is starting (Brivanta.Pin.v1, Starting, InitialVisibility).
core::Result<void> mark_pin_starting(platform::NativeWindow window, bool visible);

// While the pin is starting: whether its first show ends shown or hidden (`InitialVisibility`,
// read when the first frame is ready). False, writing nothing, once the start-up has ended.
core::Result<bool> set_pin_initial_visibility(platform::NativeWindow window, bool visible);

// Starts the presentation task on the UI thread; it gives up after five seconds, writes a
// diagnostic line to standard error and closes the window.
void start_pin_startup_presentation(ui::App& app, PinStartupRequest request);

} // namespace brivanta::pin_window
