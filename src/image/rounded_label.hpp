#pragma once

#include <cstdint>
#include <span>

// The finish of the small labels shown in windows of their own with per-pixel alpha (a pin's
// title strip, the recording bar's tips).
namespace brivanta::image {

// Rounds a drawn label in place (top-down B, G, R, A, opaque on entry): outside the rounded
// rectangle the pixels vanish, along its edge they are covered in part, and a ring of
// `border_width` pixels blends to `border_colour` (0xRRGGBB) towards the edge. The result is
// premultiplied with the coverage as its alpha.
void round_layered_label(std::span<std::uint8_t> bgra, std::int32_t width, std::int32_t height, double radius,
                         std::int32_t border_width, std::uint32_t border_colour);

}  // namespace brivanta::image
