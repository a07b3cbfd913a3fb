#pragma once

#include <cstdint>
#include <memory>

#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "pin/processing_history.hpp"
#include "platform/types.hpp"

// What the pin self-test reads of a pin before a restart and checks after the restore: the pin's
// reset frame (its image before adjustments), zoom, adjustments, window states and rectangle.
namespace brivanta::pin_window {

class PinView;

struct PinRestoreSnapshot {
    std::shared_ptr<const image::BgraImage> reset_frame;
    float zoom = 1.0f;
    // The zoom a thumbnail pin returns to.
    float saved_zoom = 1.0f;
    pin::WireAdjustments adjustments;
    std::uint8_t opacity = 255;
    bool locked = false;
    bool topmost = true;
    bool shadow = true;
    bool thumbnail = false;
    bool click_through = false;
    platform::PhysicalRect window;
};

// Fails when the pin's window rectangle cannot be read (its window is gone).
core::Result<PinRestoreSnapshot> pin_restore_snapshot(const PinView& view);

struct PinRestoreExpectation {
    const image::BgraImage* reset_frame = nullptr;
    pin::WireAdjustments adjustments;
    platform::PhysicalRect window;
};

// The restore kept the pin: exactly the expected reset frame bytes and adjustments, zoom 1.5
// within 0.001, the expected window rectangle, not click-through; otherwise
// "恢复未保留图片处理/比例/位置或恢复了穿透".
core::Result<void> check_pin_restore(const PinRestoreSnapshot& restored, const PinRestoreExpectation& expected);

}  // namespace brivanta::pin_window
