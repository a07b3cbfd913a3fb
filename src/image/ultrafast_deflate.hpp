#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace brivanta::image {

// The fastest deflate of the PNG core: one block with a predefined Huffman code shaped for
// filtered image rows (small differences are short, large ones long), and only run-length
// matches (distance 1). It trades some size for speed, which is what file saves of fresh
// captures want. The output is a complete zlib stream; bytes are appended to the caller's buffer.
class UltraFastDeflate {
public:
    UltraFastDeflate();

    void add(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out);
    void finish(std::vector<std::uint8_t>& out);

private:
    void put_bits(std::uint32_t code, unsigned count, std::vector<std::uint8_t>& out) {
        bit_buffer_ |= static_cast<std::uint64_t>(code) << bit_count_;
        bit_count_ += count;
        if (bit_count_ >= 32) {
            const auto word = static_cast<std::uint32_t>(bit_buffer_);
            out.push_back(static_cast<std::uint8_t>(word));
            out.push_back(static_cast<std::uint8_t>(word >> 8));
            out.push_back(static_cast<std::uint8_t>(word >> 16));
            out.push_back(static_cast<std::uint8_t>(word >> 24));
            bit_buffer_ >>= 32;
            bit_count_ -= 32;
        }
    }

    std::uint64_t bit_buffer_ = 0;
    unsigned bit_count_ = 0;
    std::uint32_t adler_ = 1;
    bool started_ = false;
    bool have_previous_ = false;
    std::uint8_t previous_ = 0;
};

}  // namespace brivanta::image
