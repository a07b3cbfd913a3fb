#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/codecs/decoder.hpp"
#include "image/colour/color_management.hpp"
#include "image/decode/source_facts.hpp"

// The conversions of 16-bit decoder results to the 8-bit BGRA the program shows. `source_total`
// is the decode's T (the accounted source and its kept metadata), `output_budget` the caller's.
namespace brivanta::image {

// 16-bit grey (one channel, or grey and alpha) rounded to nearest,
// (v × 255 + 32767) / 65535, spread to blue, green and red, then colour management.
core::Result<ColorManagedImage> convert_gray16_to_bgra(const WideSamples& wide,
                                                       const ImageSourceFacts& facts,
                                                       std::optional<std::span<const std::uint8_t>> profile,
                                                       std::uint64_t source_total,
                                                       std::uint64_t output_budget,
                                                       const core::CancelToken& cancel);

// 16-bit RGB or RGBA through the 16-bit colour management: converted with the source profile at
// full precision where it applies, else narrowed.
core::Result<ColorManagedImage> convert_rgb16_image(const WideSamples& wide,
                                                    const ImageSourceFacts& facts,
                                                    std::optional<std::span<const std::uint8_t>> profile,
                                                    std::uint64_t source_total,
                                                    std::uint64_t output_budget,
                                                    const core::CancelToken& cancel);

} // namespace brivanta::image
