#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "image/pixel_rect.hpp"

namespace brivanta::grab {

// Whether an output shows HDR. X11 has no HDR output path: every output reports SDR, and the
// conversion below only runs where a frame arrives in 16-bit floating point.
enum class HdrState : std::uint8_t { Sdr, Hdr10 };
HdrState output_hdr_state();

// The user's SDR white level as a multiplier of 80 nits (SDRWhiteLevel / 1000); only 1..12.5
// (80 to 1000 nits) is accepted.
std::optional<float> sdr_white_multiplier(std::uint32_t sdr_white_level);

// Converts a region of an FP16 RGBA frame (linear, scRGB) into 8-bit sRGB BGRA with alpha 255:
// each channel is scaled by `inverse_white` so the SDR white becomes full white, encoded with the
// sRGB transfer function and clipped to 0..1.
struct HdrConverter {
    float inverse_white = 1.0f;
};
std::vector<std::uint8_t> convert_hdr_region(const HdrConverter& converter, std::span<const std::uint16_t> fp16_rgba,
                                             std::uint32_t frame_width, const image::PixelRect& region);

// One half-precision value as a float.
float half_to_float(std::uint16_t half);

}  // namespace brivanta::grab
