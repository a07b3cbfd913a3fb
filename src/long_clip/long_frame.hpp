#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/error.hpp"
#include "image/bgra_image.hpp"

namespace brivanta::long_clip {

// One captured frame, shared read-only by the producer, the stitcher and every strip of the long
// image that points into it.
using LongFrame = std::shared_ptr<const image::BgraImage>;

inline constexpr std::uint32_t kLongMaxSide = 65'535;
inline constexpr std::uint64_t kLongMaxPixels = 32'000'000;

// Each side 1 to 65,535, at most 32,000,000 pixels, and exactly width × height × 4 bytes.
bool long_frame_is_valid(const image::BgraImage& frame);
core::Error invalid_long_frame_error();

// A frame's lines along the scroll axis as one grey byte per pixel, (B + 2G + R) / 4: rows in
// vertical mode, columns (each read top to bottom) in horizontal mode, so every search below
// treats both axes alike.
struct GreyLines {
    std::vector<std::uint8_t> bytes;
    std::uint32_t line_length = 0;  // the cross length
    std::uint32_t line_count = 0;   // the content length
};

std::shared_ptr<const GreyLines> grey_lines_of(const image::BgraImage& frame, bool horizontal);

// Lines [axis_start, +axis_length) and bytes [cross_start, +cross_length) of every line, copied.
GreyLines crop_grey_lines(const GreyLines& grey, std::uint32_t cross_start, std::uint32_t axis_start,
                          std::uint32_t cross_length, std::uint32_t axis_length);

// The pixels of a rectangle of `frame` as a new frame of exactly that size (its extra word 0).
LongFrame copy_frame_rect(const image::BgraImage& frame, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                          std::uint32_t height);

}  // namespace brivanta::long_clip
