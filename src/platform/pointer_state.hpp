#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/error.hpp"

// What the pointer does beyond its position: which buttons are held now, where it passed between
// the move events a window received, and whether a press came from a real device. The design
// reads these from GetAsyncKeyState, GetMouseMovePointsEx and the injected flag of its low-level
// input; X answers through the core pointer's state and motion history and XInput 2's devices.
namespace brivanta::platform {

// Logical buttons, after the server's button mapping: a left-handed mapping already reports its
// primary button as the primary one.
struct PointerButtons {
    bool primary = false;
    bool secondary = false;
    bool middle = false;
    bool back = false;     // X button 8
    bool forward = false;  // X button 9
    bool any() const { return primary || secondary || middle || back || forward; }
    friend bool operator==(const PointerButtons&, const PointerButtons&) = default;
};

// The buttons held now. The two side buttons are known only where the server speaks XInput 2;
// elsewhere they read as up.
core::Result<PointerButtons> query_pointer_buttons();

// One position of the server's pointer history: root (screen) pixels and server time.
struct MotionSample {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t time_ms = 0;
    friend bool operator==(const MotionSample&, const MotionSample&) = default;
};

// The pointer positions the server recorded up to `until_ms` (GetMotionEvents of the core
// protocol), newest first, at most `limit`; empty when the server keeps no history.
core::Result<std::vector<MotionSample>> pointer_motion_history(std::uint32_t until_ms, std::size_t limit);

// Tells presses that XTest injected (xdotool, remote-control tools driving this server) from
// presses of real devices: XInput 2 names the device every event came from, and the server feeds
// XTest's input through devices of its own ("Virtual core XTEST pointer"). The watch reads the
// raw presses of the whole screen on a connection of its own.
class InjectedPressWatch {
public:
    // Fails where the server has no XInput 2.
    static core::Result<std::unique_ptr<InjectedPressWatch>> create();
    virtual ~InjectedPressWatch() = default;
    // Whether the button press the server stamped `time_ms` came from an XTest device; none when
    // no such press has arrived on the watch's connection.
    virtual std::optional<bool> press_injected(std::uint32_t time_ms) = 0;
};

}  // namespace brivanta::platform
