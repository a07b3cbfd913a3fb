#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/error.hpp"
#include "image/byte_writer.hpp"

namespace brivanta::image {

// The deflate setting and row-filter strategy of one PNG. `Stored` keeps filter 0 on every row;
// the others choose each row's filter adaptively.
enum class PngPreset : std::uint8_t { Stored, UltraFast, Level6, Level9 };

// The PNG core: signature, IHDR (RGBA, 8 bits, not interlaced), the image data in IDAT chunks of
// 4096 bytes with a shorter last one, IEND; no ancillary chunk. Rows are converted and filtered
// one at a time, so the whole RGBA image never exists in memory.
Result<void> write_png_stream(std::uint32_t width, std::uint32_t height,
                              std::span<const std::uint8_t> bgra, ByteWriter& writer, PngPreset preset);

// The PNG core into a growable buffer: the bytes are appended to `out`.
Result<void> encode_png_image(std::uint32_t width, std::uint32_t height,
                              std::span<const std::uint8_t> bgra, std::vector<std::uint8_t>& out,
                              PngPreset preset);

// The row filter the adaptive strategy picks for one row (1 Sub, 2 Up, 3 Average, 4 Paeth), writing
// the filtered bytes to `out`. `previous` is the row above (all zeros for the first row).
std::uint8_t filter_row_adaptive(std::span<const std::uint8_t> row, std::span<const std::uint8_t> previous,
                                 std::span<std::uint8_t> out);

}  // namespace brivanta::image
