#pragma once

#include <memory>

#include "image/bgra_image.hpp"
#include "image/pixel_rect.hpp"

namespace brivanta::capture_view {

// The captured mouse pointer: composed pixels and where they stand on the canvas.
struct CursorOverlay {
    std::shared_ptr<const image::BgraImage> image;
    image::PixelRect rect;
};

}  // namespace brivanta::capture_view
