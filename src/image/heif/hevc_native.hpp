#pragma once

#include <cstdint>
#include <vector>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/heif/hevc_access_unit.hpp"

namespace brivanta::image {

// One decoded 10-bit 4:2:0 picture packed as P010: `height` rows of 16-bit luma, then
// `height` / 2 rows of interleaved 16-bit Cb, Cr, every row 2 × `width` bytes, the ten significant
// bits high in each little-endian word. `left`, `top` place the item's output picture in it
// (0, 0 when the decoder cropped already).
struct NativeP010Picture {
    std::vector<std::uint8_t> bytes;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t stride = 0;
    std::uint32_t left = 0;
    std::uint32_t top = 0;
};

// The item decoded by libde265 on the calling thread from its Annex B access unit, in a bounded
// number of decode calls with the cancel flag probed around each, the memory rule checked before
// each buffer. An item outside the accepted subset (colour not declarable, not 10-bit YCC, coded
// sides outside 48..4096 × 48..2304, a bitstream colour that differs from the container's) is
// refused as Unsupported before anything is decoded, which lets the HDR route fall back to the
// 8-bit copy.
core::Result<NativeP010Picture> decode_hevc_item_to_p010(const NativeHevcItem& item,
                                                         std::uint64_t held,
                                                         std::uint64_t output_budget,
                                                         const core::CancelToken& cancel);

} // namespace brivanta::image
