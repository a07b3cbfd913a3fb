#pragma once

#include <cstdint>
#include <span>

#include "core/error.hpp"
#include "pin/content/pin_adjustments.hpp"

namespace brivanta::pin {

// A large pin's current buffer rewritten in place from its unchanged base image under new
// adjustments; the pixel count never changes, so the old buffer always fits the new image.
struct PinRefillPlan {
    AdjustmentPass pass;
    PixelSize current;  // the buffer before the refill
    PixelSize output;   // the buffer after
    std::uint64_t byte_length = 0;
};

// width x height x 4; refuses a zero side and 2^62 pixels or more.
core::Result<std::uint64_t> refill_byte_length(PixelSize size);

core::Result<PinRefillPlan> plan_pin_refill(PixelSize base, const WireAdjustments& before, const WireAdjustments& after);

core::Result<void> check_refill_buffers(const PinRefillPlan& plan, std::span<const std::uint8_t> source,
                                        PixelSize buffer, std::span<const std::uint8_t> target);

// The checks, then one pass; on failure the target is untouched.
core::Result<void> refill_pin_pixels(const PinRefillPlan& plan, std::span<const std::uint8_t> source, PixelSize buffer,
                                     std::span<std::uint8_t> target, int workers = 1);

}  // namespace brivanta::pin
