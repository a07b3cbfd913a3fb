#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "pin/processing_history.hpp"

namespace brivanta::pin {

// A pin's image adjustments as one 64-bit word (all zero is the identity): brightness in bits
// 0-15 (signed), quarter turns 16-23, flip X 24-31, flip Y 32-39, grayscale 40-47, invert 48-55.
std::uint64_t pack_pin_adjustments(const WireAdjustments& adjustments);
WireAdjustments unpack_pin_adjustments(std::uint64_t word);

struct PixelSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// A pin image's sides are 1 to 65535 pixels with at most 32,000,000 pixels in all.
bool is_pin_image_size(PixelSize size);

// The base size, swapped for an odd number of quarter turns.
PixelSize adjusted_size(PixelSize base, std::uint8_t turns);

// table[v] for every channel value: invert (255 - v), then + brightness x 255 / 100 (truncated
// toward zero), clamped to 0..255.
std::array<std::uint8_t, 256> adjustment_value_table(bool invert, std::int16_t brightness);

// One pass that writes the adjusted image of `base` into `out` (exactly as long as the base):
// output pixel (x', y') undoes the flips in output space, then reads the base pixel the turns
// name; grey is (29 B + 150 G + 77 R + 128) >> 8; the value table maps every colour channel;
// alpha is copied. Rows are split among up to `workers` threads; every worker count gives the
// same bytes, since each output byte depends on the base alone.
struct AdjustmentPass {
    PixelSize base;
    std::uint8_t turns = 0;
    bool flip_x = false;
    bool flip_y = false;
    bool grayscale = false;
    std::array<std::uint8_t, 256> table{};
};
AdjustmentPass adjustment_pass(PixelSize base, const WireAdjustments& adjustments);
void run_adjustment_pass(const AdjustmentPass& pass, std::span<const std::uint8_t> base,
                         std::span<std::uint8_t> out, int workers);

// The adjusted image in a new buffer (the borrowed path). Refuses a buffer that does not match
// its size and brightness outside -100..100.
core::Result<image::BgraImage> adjust_pin_pixels(const image::BgraImage& base, const WireAdjustments& adjustments,
                                                 int workers = 1);

}  // namespace brivanta::pin
