#pragma once

#include <cstdint>
#include <vector>

#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "image/pixel_rect.hpp"
#include "long_clip/long_frame.hpp"

namespace brivanta::long_clip {

// One piece of the long image: a rectangle of a captured frame placed in the document.
struct LongStrip {
    LongFrame frame;
    image::PixelRect source;
    std::int32_t dest_x = 0;
    std::int32_t dest_y = 0;
};

// The long image as strips that share their frames: sorted along the scroll axis, each spanning
// the cross length, contiguous from line 0; `viewport` is where the latest frame lies.
struct LongDocument {
    std::vector<LongStrip> strips;
    image::PixelRect viewport;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool horizontal = false;
};

// The strips painted into one image of the document's size (opaque black where none lies).
core::Result<image::BgraImage> compose_long_image(const LongDocument& document);
// A rectangle of the document at `out_width` × `out_height`: an exact copy at its own size, else
// the top-left source pixel of every output cell; alpha always 255.
core::Result<image::BgraImage> render_long_document_region(const LongDocument& document, const image::PixelRect& rect,
                                                           std::uint32_t out_width, std::uint32_t out_height);
// A filtered downscale of a rectangle to at most 2,048 a side and 2,000,000 pixels: exact area
// averaging while the work is small, a few linear sub-samples per output pixel beyond that.
core::Result<image::BgraImage> render_long_side_preview(const LongDocument& document, const image::PixelRect& rect,
                                                        std::uint32_t out_width, std::uint32_t out_height);

}  // namespace brivanta::long_clip

namespace brivanta::long_clip {

// The document scaled to fit `max_width` × `max_height` (nearest pixel, aspect kept, at least one
// pixel a side): the live preview, without composing the whole long image.
image::BgraImage long_document_thumbnail(const LongDocument& document, std::uint32_t max_width,
                                         std::uint32_t max_height);

}  // namespace brivanta::long_clip
