#pragma once

#include <cstdint>
#include <span>

#include "core/error.hpp"
#include "image/codecs/decoder.hpp"

namespace brivanta::image {

// The block compressions of DDS we decode.
enum class DdsCompression : std::uint8_t { Bc1, Bc2, Bc3 };

// What a DDS header declares: the compression, where the blocks start, the size (both sides
// multiples of 4) and the bytes of one row of 4 × 4 blocks.
struct DdsLayout {
    DdsCompression compression = DdsCompression::Bc1;
    std::uint64_t header_bytes = 128;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t block_row_bytes = 0;
};

// Reads and checks a DDS header (legacy DXT1/DXT3/DXT5 codes or a DX10 extension naming BC1 to
// BC3) and that the blocks it declares are all present. A header outside that subset is "DDS
// encoding is unsupported by the current decoder"; a damaged or cut one "Invalid or truncated
// image workspace header". Allocates nothing.
core::Result<DdsLayout> read_dds_layout(std::span<const std::uint8_t> bytes);

// DDS with BC1, BC2 or BC3 blocks (the first surface only), decoded block row by block row;
// `cancel` is looked at between block rows.
extern const DecoderEntry kDdsDecoder;

} // namespace brivanta::image
