#pragma once

#include <cstdint>

#include "image/bgra_image.hpp"
#include "pin_window/chrome/pin_presentation.hpp"

// The last pixel steps of an image leaving a pin: the finish frame laid over content that was
// already projected to the export size, and the pin's opacity.
namespace brivanta::pin_window {

// `image` holds the projected content in a transparent frame; each pixel gets the content cut
// by the rounded corners, over the shadow, under the border. Straight alpha throughout.
void paint_pin_appearance(image::BgraImage& image, const AppearanceGeometry& geometry);

// Every alpha a becomes (a × opacity + 127) / 255; a pixel that reaches 0 is cleared in all
// four bytes. Opacity 255 changes nothing.
void apply_pin_export_opacity(image::BgraImage& image, std::uint8_t opacity);

}  // namespace brivanta::pin_window
