#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "image/decode/image_orientation.hpp"
#include "image/heif/heif_directory.hpp"

namespace brivanta::image {

// 10-bit PQ and HLG HEIC items shown as an 8-bit sRGB preview by one fixed policy: 100-nit
// reference white, linear up to 75 nits, a soft knee towards 100 nits.

// SMPTE ST 2084: a normalised code value to nits.
core::Result<double> pq_to_nits(double value);
// ARIB STD-B67 inverse OETF: a normalised code value to scene light in [0, 1].
core::Result<double> hlg_to_scene_light(double value);

struct HdrColourChoice {
    bool bt2020 = false; // else BT.709 primaries
    bool hlg = false;    // else PQ
};
core::Result<HdrColourChoice> select_hdr_cicp(std::uint16_t primaries, std::uint16_t transfer,
                                              bool has_icc);

// A 10-bit 4:2:0 frame in the P010 layout: a luma plane of `height` rows of `stride` bytes, then
// the interleaved Cb/Cr plane of height / 2 rows; each sample a little-endian word whose ten
// significant bits are the high ones.
struct P010Frame {
    std::span<const std::uint8_t> bytes;
    std::uint64_t stride = 0;
    std::uint64_t chroma_offset = 0;
    std::uint32_t crop_left = 0;
    std::uint32_t crop_top = 0;
    std::uint32_t crop_width = 0;
    std::uint32_t crop_height = 0;
    double kr = 0;
    double kb = 0;
    bool full_range = false;
};

core::Result<P010Frame> describe_p010_frame(std::span<const std::uint8_t> bytes, std::uint32_t width,
                                            std::uint32_t height, std::uint64_t stride,
                                            std::uint32_t crop_left, std::uint32_t crop_top,
                                            std::uint32_t crop_width, std::uint32_t crop_height,
                                            const CicpColour& colour);
// R', G', B' and alpha at 16 bits of the display pixel (x, y) of the crop.
core::Result<std::array<std::uint16_t, 4>> sample_p010_pixel(const P010Frame& frame, std::uint32_t x,
                                                             std::uint32_t y);

// The whole crop mapped to oriented 8-bit BGRA within the shared budget.
core::Result<BgraImage> map_hdr_p010_to_sdr(const HdrColourChoice& choice, std::uint32_t width,
                                            std::uint32_t height, ImageOrientation orientation,
                                            std::uint64_t held_bytes, std::uint64_t byte_budget,
                                            const core::CancelToken& cancel, const P010Frame& frame);

} // namespace brivanta::image
