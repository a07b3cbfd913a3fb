#pragma once

#include <cstdint>

#include "core/geometry.hpp"
#include "ui/box_model.hpp"

// The units of the capture window's drawing: capture positions are image pixels; the window
// shows them through an image transform (device pixels per image pixel and a device-pixel origin)
// at its scale factor (device pixels per logical pixel). Every element is placed in logical pixels.
namespace brivanta::canvas {

// How the capture window presents its canvas. Where a layer names several modes, long-clip mode
// is tested before image editor mode.
enum class CanvasMode : std::uint8_t { plain_capture, image_editor, long_clip, pin_editing };

// Image pixels → window device pixels: device = image × scale + origin.
struct ImageTransform {
    float origin_x = 0;
    float origin_y = 0;
    float scale = 1;
    friend bool operator==(const ImageTransform&, const ImageTransform&) = default;
};

// Image pixels per logical pixel: the window scale factor over the transform's scale. A scale
// that is not a positive finite number counts as 1, so a broken transform still shows pixels.
float image_pixels_per_logical(float scale_factor, const ImageTransform& transform);

// Where image pixel (0, 0) sits in the window, in logical pixels.
ui::Point image_layer_origin(float scale_factor, const ImageTransform& transform);

// A rectangle of image pixels in logical pixels (divided by the ratio).
ui::Bounds to_logical(const core::RectF& image_rect, float ratio);

// Palette of the capture window's theme: background, text, muted text and border.
struct CanvasPalette {
    ui::Rgba background{};
    ui::Rgba text{};
    ui::Rgba muted_text{};
    ui::Rgba border{};
    ui::Rgba accent{};
};
CanvasPalette canvas_palette(bool light);

}  // namespace brivanta::canvas
