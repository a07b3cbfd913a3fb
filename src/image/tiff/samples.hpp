#pragma once

#include <cstdint>

#include <tiffio.h>

#include "core/cancel_token.hpp"
#include "image/codecs/decoder.hpp"

namespace brivanta::image {

// The sample layouts read chunk by chunk instead of through libtiff's RGBA interface: unsigned
// 8- or 16-bit grey or RGB samples, or 32-bit float RGB samples (which that interface cannot
// read), with at most an alpha sample, in strips or tiles, chunky or planar. Every strip or tile
// is decoded once, straight into the image.
struct TiffSampleLayout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t channels = 0;     // 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA
    std::uint32_t sample_bytes = 0; // 1 or 2, or 4 for float samples
    bool white_is_zero = false;     // grey stored inverted
    bool associated_alpha = false;  // colour stored multiplied by alpha
};

enum class TiffReadOutcome : std::uint8_t { Done, Cancelled, Failed };

// The layout of the current directory when it is one of those, with `photometric`, the samples
// a pixel and the alpha kind as libtiff's RGBA interface reads them; nullopt for every other
// layout (palette, YCbCr, CMYK, fewer than 8 bits, float, extra samples).
std::optional<TiffSampleLayout> tiff_sample_layout(TIFF* tiff, std::uint16_t photometric,
                                                   std::uint32_t samples_per_pixel,
                                                   int alpha);

// The float RGB layout of the current directory, read from its tags (libtiff's RGBA interface
// refuses 32-bit samples): 32-bit IEEE samples, RGB with at most an alpha sample; nullopt for
// every other directory.
std::optional<TiffSampleLayout> tiff_float_layout(TIFF* tiff);

// The bytes of one strip or tile of the current directory: what reading the layout holds beside
// the image.
std::uint64_t tiff_chunk_bytes(TIFF* tiff);

// 8-bit or float samples into `image` (already of the layout's size) as straight-alpha BGRA:
// grey to blue, green and red alike, floats clipped to 0..1, opaque without alpha. `cancel` is
// probed before each row of chunks.
TiffReadOutcome read_tiff_bgra(TIFF* tiff, const TiffSampleLayout& layout, BgraImage& image,
                               const core::CancelToken& cancel);

// 16-bit samples into `wide` (already of the layout's size and channels) in the host's byte
// order, white-is-zero grey inverted and associated alpha taken out of the colour.
TiffReadOutcome read_tiff_wide(TIFF* tiff, const TiffSampleLayout& layout, WideSamples& wide,
                               const core::CancelToken& cancel);

} // namespace brivanta::image
