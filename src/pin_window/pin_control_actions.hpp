#pragma once

#include <cstdint>

#include "core/error.hpp"
#include "pin/workspace/pin_control_wire.hpp"

// How a pin window carries out a control request it accepted: the new flags go into its record
// first, a request whose deadline passed meanwhile is taken back, and a click-through change
// counts only once the window really has the new style (else the window and the record go back).
namespace brivanta::pin_window {

struct PinInteractiveFlags {
    bool locked = false;
    bool click_through = false;
    friend bool operator==(const PinInteractiveFlags&, const PinInteractiveFlags&) = default;
};

// The flags an action asks for: unlock, lock and the two click-through actions change one flag,
// locate changes none.
PinInteractiveFlags requested_pin_flags(pin::PinControlAction action, PinInteractiveFlags current);

// What carrying out a request touches.
class PinControlTarget {
public:
    virtual ~PinControlTarget() = default;
    // The record's locked and click-through flags.
    virtual core::Result<void> store_flags(const PinInteractiveFlags& flags) = 0;
    // The protocol's clock (milliseconds, as the deadline).
    virtual std::uint64_t now_ms() = 0;
    virtual core::Result<void> set_click_through(bool on) = 0;
    // Whether the window's input shape lets clicks through now.
    virtual bool click_through_applied() = 0;
};

// Stores the requested flags and applies click-through; the flags now in force, or the failure
// (shown on the pin as "贴图控制失败：{error}"): a failed store; "贴图控制保存后已超时，交互状态未应用"
// once the deadline is reached after storing (the old flags stored again); "切换穿透失败：{error}"
// when the window refused the style ("穿透样式未生效" when it did not take), the old style and flags
// put back, with "（恢复原状态也失败：{repair errors}）" when that failed too.
core::Result<PinInteractiveFlags> store_and_apply_pin_control(PinControlTarget& target, pin::PinControlAction action,
                                                              PinInteractiveFlags current, std::uint64_t deadline);

} // namespace brivanta::pin_window
