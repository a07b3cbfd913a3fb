/*
 * Applies an orientation by building a new image and filling each output pixel from the source
 * position that `source_of` computes. Source and target are separate buffers, so no pixel is
 * overwritten before it is read. Rows are taken as packed, with 4 bytes per pixel and no padding.
 */
#include "image/decode/orientation.hpp"

#include <cstring>

namespace brivanta::image {

namespace {

// Where the output pixel (x, y) comes from, for an output of `out_width` × `out_height` over a
// source of `width` × `height`: one small map per transform, so every pixel is one 4-byte copy.
struct SourcePoint {
    std::uint32_t x, y;
};

// For a source 3 wide and 2 high turned clockwise, output (0, 0) comes from (0, 1), the bottom
// left corner.
SourcePoint source_of(ImageOrientation orientation, std::uint32_t x, std::uint32_t y,
                      std::uint32_t width, std::uint32_t height) {
    switch (orientation) {
    case ImageOrientation::Rotate90Clockwise:
        return {y, height - 1 - x};
    case ImageOrientation::Rotate180:
        return {width - 1 - x, height - 1 - y};
    case ImageOrientation::Rotate90CounterClockwise:
        return {width - 1 - y, x};
    case ImageOrientation::MirrorHorizontal:
        return {width - 1 - x, y};
    case ImageOrientation::MirrorVertical:
        return {x, height - 1 - y};
    case ImageOrientation::Transpose:
        return {y, x};
    case ImageOrientation::Transverse:
        return {width - 1 - y, height - 1 - x};
    case ImageOrientation::Unchanged:
    case ImageOrientation::NotRead:
        break;
    }
    return {x, y};
}

} // namespace

BgraImage apply_orientation(const BgraImage& image, ImageOrientation orientation) {
    BgraImage out;
    out.extra = image.extra;
    // The swap must hold for the four cases that take the source x from `y`; otherwise their
    // subtractions could wrap or point outside the source.
    const bool swap = is_quarter_turn(orientation);
    out.width = swap ? image.height : image.width;
    out.height = swap ? image.width : image.height;
    out.pixels.resize(image.pixels.size());
    const std::uint8_t* source = image.pixels.data();
    std::uint8_t* target = out.pixels.data();
    for (std::uint32_t y = 0; y < out.height; ++y) {
        for (std::uint32_t x = 0; x < out.width; ++x) {
            const SourcePoint from = source_of(orientation, x, y, image.width, image.height);
            // Widening to size_t before multiplying keeps large images from overflowing 32 bits.
            std::memcpy(target + (std::size_t{y} * out.width + x) * 4,
                        source + (std::size_t{from.y} * image.width + from.x) * 4, 4);
        }
    }
    return out;
}

} // namespace brivanta::image
