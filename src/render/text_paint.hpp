#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "annotation/object.hpp"
#include "render/raster.hpp"

namespace brivanta::render {

// The straight-alpha over rule text painting shares with projected text: `colour` (0x00RRGGBB)
// over a B, G, R, A pixel with weight t in 0 … 1.
void blend_colour_over(std::uint8_t* pixel, std::uint32_t colour, float t);

// One-dimensional squared distance transform (lower envelope of parabolas): output[q] = min over p
// of weight × (q − p)² + samples[p]; samples of `empty` or more are empty, and a line without
// samples stays `empty`.
void squared_distance_pass(std::span<const float> samples, std::span<float> output, float weight = 1.0F,
                           float empty = 1e12F);

// One coverage byte per squared distance from a disc's centre: full inside `radius`, fading over
// one pixel beyond it (round(clamp(radius + 1 − √d, 0, 1) × 255)). A text outline is the disc of
// its width around every inked pixel.
std::vector<std::uint8_t> disc_coverage_bytes(std::span<const float> squared_distances, float radius);

// Colours the glyph coverage (one byte a pixel of `region`, row by row) of a Text or Watermark
// object: background box, outline, glyphs and opacity, at document resolution.
image::BgraImage paint_text_coverage(const annotation::AnnotationObject& object, const PixelRect& region,
                                     std::span<const std::uint8_t> coverage);

}  // namespace brivanta::render
