#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace brivanta::image {

// The fastest deflate of the PNG core: one block with a predefined Huffman code shaped for
// filtered image rows (small differences are short, large ones long), and only run-length
// matches: runs of the byte before (distance 1) and of the pixel before (distance 4). It trades
// size for speed, which is what file saves of fresh captures want. The output is a complete zlib
// stream; bytes are appended to the caller's buffer.
//
// Matches never reach across a call to `add`, and what a call carries over is only the last input
// byte, so a stream can be cut into pieces at `add` boundaries and the pieces encoded side by side:
// a piece starts with `after` (the byte before it) and `join` splices it bit for bit into the
// stream, which then holds exactly the bytes one sequential encoder would have written.
class UltraFastDeflate {
public:
    UltraFastDeflate();

    // The encoder of a piece in the middle of a stream whose input so far ended with `previous`:
    // no zlib header, and its output is only meaningful once joined.
    static UltraFastDeflate after(std::uint8_t previous);

    void add(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out);
    // Appends `piece` (the encoder of the input that follows this one's, and the bytes it wrote)
    // to this stream, its pending bits included, and takes its input into the checksum.
    void join(const UltraFastDeflate& piece, std::span<const std::uint8_t> piece_bytes, std::vector<std::uint8_t>& out);
    void finish(std::vector<std::uint8_t>& out);

private:
    // Bits not yet written out (LSB first), kept between calls.
    std::uint64_t bit_buffer_ = 0;
    unsigned bit_count_ = 0;
    std::uint32_t adler_ = 1;
    std::uint64_t input_bytes_ = 0;
    bool started_ = false;
    bool have_previous_ = false;
    std::uint8_t previous_ = 0;
};

}  // namespace brivanta::image
