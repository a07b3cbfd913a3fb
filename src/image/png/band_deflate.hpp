#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/error.hpp"

namespace brivanta::image {

// One piece of a zlib stream compressed apart from the others: a raw deflate segment that ends on
// a byte boundary (a sync flush, or the final block for the last piece), with the Adler-32 of its
// input and that input's length, so pieces compressed side by side join into one stream.
struct DeflatedBand {
    std::vector<std::uint8_t> bytes;
    std::uint32_t adler = 1;
    std::size_t input_length = 0;
};

// Compresses `input` at zlib `level`, primed with `dictionary` (the up to 32 KiB of input just
// before it), so matches reach back across the band edge as in one sequential stream.
core::Result<DeflatedBand> deflate_band(std::span<const std::uint8_t> dictionary, std::span<const std::uint8_t> input,
                                  int level, bool last);

// The two bytes that open a zlib stream of `level` (32 KiB window, no preset dictionary).
std::array<std::uint8_t, 2> zlib_header(int level);

// Joins the Adler-32 of a following piece of `length` bytes into `adler`.
std::uint32_t combine_adler(std::uint32_t adler, const DeflatedBand& next);

}  // namespace brivanta::image
