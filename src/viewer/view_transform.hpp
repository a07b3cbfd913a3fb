#pragma once

#include <cstdint>

#include "image/pixel_rect.hpp"

// The full-pixel view's mapping from image pixels to device pixels: screen = image × zoom + offset.
namespace brivanta::viewer {

inline constexpr float kMinViewZoom = 0.0001f;
inline constexpr float kMaxViewZoom = 8.0f;

struct ImageViewTransform {
    float offset_x = 0;
    float offset_y = 0;
    float zoom = 1.0f; // within [kMinViewZoom, kMaxViewZoom], of the source's pixels for a preview
    friend bool operator==(const ImageViewTransform&, const ImageViewTransform&) = default;
};

// Sets the zoom (clamped) about a device anchor, which stays where it is on screen; a zoom that is
// not positive and finite changes nothing. A sampled preview, whose pixels each stand for
// `source_per_pixel` source pixels, may be enlarged that many times further.
void zoom_view_transform(ImageViewTransform& view, float zoom, float anchor_x, float anchor_y,
                         float source_per_pixel = 1.0f);

// Fits the content rectangle of the image into the client rectangle, centred and never enlarged.
void fit_view_transform(ImageViewTransform& view, const image::PixelRect& content, const image::PixelRect& client);

}  // namespace brivanta::viewer
