/*
 * Converts between image pixels, device pixels and logical pixels, and holds the two theme
 * palettes.
 */
#include "canvas/canvas_units.hpp"

#include <cmath>

namespace brivanta::canvas {

namespace {

// Keeps zero, negative and non-finite scales out of the divisions below.
float usable(float value) { return std::isfinite(value) && value > 0 ? value : 1.0f; }

}  // namespace

// At a window scale of 1.5 and an image scale of 0.5, one logical pixel covers 3 image pixels.
float image_pixels_per_logical(float scale_factor, const ImageTransform& transform) {
    return usable(scale_factor) / usable(transform.scale);
}

// The origin is already in device pixels, so the image scale plays no part.
ui::Point image_layer_origin(float scale_factor, const ImageTransform& transform) {
    const float s = usable(scale_factor);
    return {transform.origin_x / s, transform.origin_y / s};
}

ui::Bounds to_logical(const core::RectF& image_rect, float ratio) {
    return {{image_rect.x / ratio, image_rect.y / ratio}, {image_rect.width / ratio, image_rect.height / ratio}};
}

CanvasPalette canvas_palette(bool light) {
    if (light) return {ui::rgb(0xFAFCFE), ui::rgb(0x374351), ui::rgb(0x667482), ui::rgb(0xDCE3E9), ui::rgb(0x1498FF)};
    return {ui::rgb(0x1D222A), ui::rgb(0xD9E2E9), ui::rgb(0x8997A6), ui::rgb(0x3D4651), ui::rgb(0x1498FF)};
}

}  // namespace brivanta::canvas
