#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace brivanta::image {

// The fastest deflate of the PNG core: one block with a predefined Huffman code shaped for
// filtered image rows (small differences are short, large ones long), and only run-length
// matches: runs of the byte before (distance 1) and of the pixel before (distance 4). It trades
// size for speed, which is what file saves of fresh captures want. The output is a complete zlib stream; bytes are appended to the caller's buffer.
class UltraFastDeflate {
public:
    UltraFastDeflate();

    void add(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out);
    void finish(std::vector<std::uint8_t>& out);

private:
    // Bits not yet written out (LSB first), kept between calls.
    std::uint64_t bit_buffer_ = 0;
    unsigned bit_count_ = 0;
    std::uint32_t adler_ = 1;
    bool started_ = false;
    bool have_previous_ = false;
    std::uint8_t previous_ = 0;
};

}  // namespace brivanta::image
