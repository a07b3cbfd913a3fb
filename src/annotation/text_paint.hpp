#pragma once

#include <cstdint>
#include <span>

#include "annotation/object.hpp"
#include "render/raster.hpp"

namespace brivanta::annotation {

// The straight-alpha over rule text painting shares with projected text: `colour` (0x00RRGGBB)
// over a B, G, R, A pixel with weight t in 0 … 1.
void blend_colour_over(std::uint8_t* pixel, std::uint32_t colour, float t);

// One-dimensional squared distance transform (lower envelope of parabolas): output[q] = min over p
// of weight × (q − p)² + samples[p]; samples of `empty` or more are empty, and a line without
// samples stays `empty`.
void squared_distance_pass(std::span<const float> samples, std::span<float> output, float weight = 1.0F,
                           float empty = 1e12F);

// Colours the glyph coverage (one byte a pixel of `region`, row by row) of a Text or Watermark
// object: background box, outline, glyphs and opacity, at document resolution.
image::BgraImage paint_text_coverage(const AnnotationObject& object, const raster::PixelRect& region,
                                     std::span<const std::uint8_t> coverage);

}  // namespace brivanta::annotation
