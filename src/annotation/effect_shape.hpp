#pragma once

#include <cstdint>
#include <vector>

#include "core/geometry.hpp"
#include "image/pixel_rect.hpp"

namespace brivanta::annotation {

// The area of a mosaic or blur object in its rectangle form, as the document model builds it.
struct EffectShape {
    core::RectF bounds;  // unrotated
    float centre_x = 0.0f;
    float centre_y = 0.0f;
    float cosine = 1.0f;
    float negated_sine = 0.0f;
    float radius = 0.0f;  // clamped to 0 … half the smaller side
    bool quarter_turn = true;
    std::uint8_t quarter = 0;  // 0-3 for 0, 90, 180, 270 degrees
};

// Whether a point lies within `tolerance` of the (rotated, possibly rounded) effect shape.
bool effect_shape_contains(const EffectShape& shape, float px, float py, float tolerance);

// One byte per pixel of `rect`, row by row: 1 where the shape contains the pixel's centre
// (x + 0.5, y + 0.5) with tolerance 0, else 0.
std::vector<std::uint8_t> effect_shape_pixel_mask(const EffectShape& shape, const image::PixelRect& rect);

}  // namespace brivanta::annotation
