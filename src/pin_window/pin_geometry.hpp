#pragma once

#include <cstdint>
#include <span>
#include <variant>

#include "core/error.hpp"
#include "pin/processing_history.hpp"

// Whether a change of a pin's adjustments can be made on the pixels the pin already shows, by
// mirroring them in place, instead of processing the original again; and that in-place change.
// The flips of the adjustments act on the turned image (output space), so a change of flips plus
// a half turn is a mirror of what is shown, while a quarter turn or any colour change is not.
namespace brivanta::pin_window {

// Pixels as shown now: BGRA, rows of width × 4 bytes without gaps.
struct PinGeometryPlan {
    std::uint64_t byte_length = 0;
    // The original size, sides exchanged when the current quarter turns are odd.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // Reverse the pixels of every row; reverse the order of the rows. Both: a half turn.
    bool mirror_x = false;
    bool mirror_y = false;
    friend bool operator==(const PinGeometryPlan&, const PinGeometryPlan&) = default;
};

// The change needs the original frame.
struct PinGeometryReprocess {};

using PinGeometryOutcome = std::variant<PinGeometryPlan, PinGeometryReprocess>;

// "贴图几何原始尺寸错误" for a side of 0, "贴图几何像素长度溢出" when width × height reaches 2^62.
core::Result<PinGeometryOutcome> plan_pin_geometry_change(const pin::WireAdjustments& current,
                                                          const pin::WireAdjustments& next,
                                                          std::uint32_t original_width,
                                                          std::uint32_t original_height);

// "贴图几何当前像素尺寸错误" unless the pixels are exactly the plan's.
core::Result<void> check_pin_geometry_pixels(const PinGeometryPlan& plan, std::uint32_t width, std::uint32_t height,
                                             std::uint64_t byte_length);

// Mirrors the pixels in place after the check; a refused buffer is left untouched.
core::Result<void> apply_pin_geometry_change(const PinGeometryPlan& plan, std::uint32_t width, std::uint32_t height,
                                             std::span<std::uint8_t> pixels);

} // namespace brivanta::pin_window
