#pragma once
// GIF89a's variable-length LZW, as stored after an image descriptor: the first byte is the minimum
// code size, then the packed codes (not yet split into sub-blocks). Frames are compressed with this
// on worker threads and handed to the stream writer already encoded.
#include <cstdint>
#include <span>
#include <vector>

namespace gif_codec {

// The bit length of the largest index, at least 2 (0-3 → 2, 4-7 → 3, …, 128-255 → 8).
std::uint8_t lzw_minimum_code_size(std::span<const std::uint8_t> indices);

std::vector<std::uint8_t> encode_gif_lzw(std::span<const std::uint8_t> indices);

}  // namespace gif_codec
