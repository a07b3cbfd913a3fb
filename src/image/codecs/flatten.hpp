#pragma once

#include <cstdint>
#include <span>

namespace brivanta::image {

// Formats without alpha (JPEG, BMP) store each pixel composited over opaque white.

// One colour byte over white at alpha `a`, with the rounding every flattening uses.
constexpr std::uint8_t flatten_channel(std::uint8_t c, std::uint8_t a) {
    return static_cast<std::uint8_t>((unsigned{c} * a + 255u * (255u - a) + 127u) / 255u);
}

// Composites every whole 4-byte pixel over opaque white in place and makes it opaque; the first
// three bytes of each pixel are treated alike, so the channel order does not matter.
void flatten_alpha_onto_white(std::span<std::uint8_t> pixels);

// One BGRA row composited over white into packed B, G, R bytes: `bgr` holds 3 bytes for each
// 4 of `bgra`.
void flatten_row_onto_white(std::span<const std::uint8_t> bgra, std::span<std::uint8_t> bgr);

}  // namespace brivanta::image
