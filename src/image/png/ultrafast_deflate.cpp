#include "image/png/ultrafast_deflate.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <queue>

#include <zlib.h>

namespace brivanta::image {

namespace {

constexpr unsigned kSymbols = 286;  // 256 literals, end of block, 29 length symbols
constexpr unsigned kEndOfBlock = 256;
constexpr unsigned kMaxCodeBits = 15;
constexpr std::size_t kMaxMatch = 258;
constexpr std::size_t kHeaderRoom = 512;

constexpr std::array<std::uint16_t, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,
                                                        15, 17, 19, 23, 27, 31, 35, 43, 51,  59,
                                                        67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                        2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// The order in which deflate stores the code lengths of the code-length alphabet.
constexpr std::array<std::uint8_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                           11, 4,  12, 3, 13, 2, 14, 1, 15};

std::uint32_t reverse_bits(std::uint32_t code, unsigned count) {
    std::uint32_t reversed = 0;
    for (unsigned i = 0; i < count; ++i) reversed |= ((code >> i) & 1u) << (count - 1 - i);
    return reversed;
}

// Huffman code lengths for the given symbol weights. Weights below `floor` count as `floor`; the
// caller raises the floor until no code is longer than deflate allows.
std::array<std::uint8_t, kSymbols> huffman_lengths(const std::array<std::uint64_t, kSymbols>& weights,
                                                   std::uint64_t floor) {
    struct Node {
        std::uint64_t weight;
        int left;
        int right;
    };
    std::vector<Node> nodes;
    using Entry = std::pair<std::uint64_t, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    for (unsigned s = 0; s < kSymbols; ++s) {
        nodes.push_back({std::max(weights[s], floor), -1, -1});
        queue.emplace(nodes.back().weight, static_cast<int>(s));
    }
    while (queue.size() > 1) {
        const auto [wa, a] = queue.top();
        queue.pop();
        const auto [wb, b] = queue.top();
        queue.pop();
        nodes.push_back({wa + wb, a, b});
        queue.emplace(wa + wb, static_cast<int>(nodes.size() - 1));
    }
    std::array<std::uint8_t, kSymbols> lengths{};
    std::vector<std::pair<int, unsigned>> stack = {{queue.top().second, 0u}};
    while (!stack.empty()) {
        const auto [index, depth] = stack.back();
        stack.pop_back();
        const Node& node = nodes[static_cast<std::size_t>(index)];
        if (node.left < 0) {
            lengths[static_cast<std::size_t>(index)] = static_cast<std::uint8_t>(std::min(depth, 255u));
        } else {
            stack.emplace_back(node.left, depth + 1);
            stack.emplace_back(node.right, depth + 1);
        }
    }
    return lengths;
}

struct Code {
    std::uint32_t bits = 0;  // already reversed for LSB-first output
    std::uint8_t count = 0;
};

struct Tables {
    std::array<Code, kSymbols> symbols{};
    std::array<Code, kMaxMatch + 1> matches{};  // length symbol and extra bits; the distance bit follows
    std::vector<Code> header;                   // the block header after BFINAL/BTYPE
};

// The predefined code: after a row filter, most bytes are small differences around 0 (read as
// signed), so the weight falls off with the distance from 0 modulo 256; long runs of equal bytes
// (flat areas) and short runs are the common matches.
Tables build_tables() {
    std::array<std::uint64_t, kSymbols> weights{};
    for (unsigned v = 0; v < 256; ++v) {
        const unsigned distance = std::min(v, 256 - v);
        double weight = 100000.0;
        for (unsigned i = 0; i < distance; ++i) weight *= 0.78;
        weights[v] = static_cast<std::uint64_t>(weight);
    }
    weights[kEndOfBlock] = 1;
    for (unsigned s = 257; s < kSymbols; ++s) weights[s] = s <= 264 ? 6000 : 1500;
    weights[285] = 30000;

    std::array<std::uint8_t, kSymbols> lengths{};
    for (std::uint64_t floor = 1;; floor *= 2) {
        lengths = huffman_lengths(weights, floor);
        if (*std::max_element(lengths.begin(), lengths.end()) <= kMaxCodeBits) break;
    }

    // Canonical codes from the lengths, as deflate defines them.
    std::array<unsigned, kMaxCodeBits + 1> per_length{};
    for (auto length : lengths) ++per_length[length];
    per_length[0] = 0;
    std::array<std::uint32_t, kMaxCodeBits + 2> next{};
    std::uint32_t code = 0;
    for (unsigned bits = 1; bits <= kMaxCodeBits; ++bits) {
        code = (code + per_length[bits - 1]) << 1;
        next[bits] = code;
    }
    Tables tables;
    for (unsigned s = 0; s < kSymbols; ++s) {
        const unsigned count = lengths[s];
        tables.symbols[s] = {reverse_bits(next[count]++, count), static_cast<std::uint8_t>(count)};
    }

    for (std::size_t length = 3; length <= kMaxMatch; ++length) {
        unsigned index = 28;
        while (kLengthBase[index] > length) --index;
        const Code symbol = tables.symbols[257 + index];
        const auto extra = static_cast<std::uint32_t>(length - kLengthBase[index]);
        const unsigned extra_bits = kLengthExtra[index];
        // The distance follows as one bit: 0 for distance 1, 1 for distance 4.
        tables.matches[length] = {symbol.bits | (extra << symbol.count),
                                  static_cast<std::uint8_t>(symbol.count + extra_bits)};
    }

    // Header: 286 literal/length codes, 4 distance codes, all 19 code-length codes; the
    // code-length alphabet uses 4-bit codes for the lengths 0-15 (none for the repeat codes).
    tables.header.push_back({kSymbols - 257, 5});
    tables.header.push_back({3, 5});
    tables.header.push_back({19 - 4, 4});
    for (auto symbol : kCodeLengthOrder) tables.header.push_back({symbol < 16 ? 4u : 0u, 3});
    for (auto length : lengths) tables.header.push_back({reverse_bits(length, 4), 4});
    // Distance codes 0 (distance 1) and 3 (distance 4) are 1 bit long, 1 and 2 unused.
    for (unsigned length : {1u, 0u, 0u, 1u}) tables.header.push_back({reverse_bits(length, 4), 4});
    return tables;
}

std::uint32_t load_u32(const std::uint8_t* p) {
    std::uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

// The bit writer of one call, in locals: writes through a byte pointer could alias members,
// which would force the compiler to reload and store them for every symbol.
struct BitCursor {
    std::uint64_t buffer;
    unsigned count;
    std::uint8_t* at;  // must have room for 4 more bytes

    void put(std::uint32_t code, unsigned bits) {
        buffer |= static_cast<std::uint64_t>(code) << count;
        count += bits;
        if (count >= 32) {
            const auto word = static_cast<std::uint32_t>(buffer);
            at[0] = static_cast<std::uint8_t>(word);
            at[1] = static_cast<std::uint8_t>(word >> 8);
            at[2] = static_cast<std::uint8_t>(word >> 16);
            at[3] = static_cast<std::uint8_t>(word >> 24);
            at += 4;
            buffer >>= 32;
            count -= 32;
        }
    }
};

const Tables& tables() {
    static const Tables instance = build_tables();
    return instance;
}

}  // namespace

UltraFastDeflate::UltraFastDeflate() { (void)tables(); }

UltraFastDeflate UltraFastDeflate::after(std::uint8_t previous) {
    UltraFastDeflate piece;
    piece.started_ = true;
    piece.have_previous_ = true;
    piece.previous_ = previous;
    return piece;
}

void UltraFastDeflate::add(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out) {
    const Tables& t = tables();
    // Room for the worst case: the header, and two bytes for every input byte (no literal code is
    // longer than 15 bits, and a match of at least 3 bytes costs at most 22 bits).
    const std::size_t start = out.size();
    out.resize(start + kHeaderRoom + 2 * data.size());
    BitCursor bits{bit_buffer_, bit_count_, out.data() + start};
    if (!started_) {
        *bits.at++ = 0x78;  // deflate, 32 KiB window
        *bits.at++ = 0x01;  // fastest compression, check bits
        bits.put(1, 1);     // final block
        bits.put(2, 2);     // dynamic Huffman codes
        for (const Code& code : t.header) bits.put(code.bits, code.count);
        started_ = true;
    }
    // zlib reads a null buffer as a request for the initial checksum, so an empty call (whose
    // span may be null) must leave the running one alone.
    if (!data.empty()) adler_ = static_cast<std::uint32_t>(adler32(adler_, data.data(), static_cast<uInt>(data.size())));
    input_bytes_ += data.size();

    const std::uint8_t* bytes = data.data();
    const std::size_t n = data.size();
    bool have_previous = have_previous_;
    std::uint8_t previous = previous_;
    std::size_t i = 0;
    while (i < n) {
        if (have_previous && bytes[i] == previous) {
            // A run of the byte before: distance 1 (distance code bit 0).
            const std::size_t limit = std::min(n - i, kMaxMatch);
            std::size_t run = 1;
            while (run < limit && bytes[i + run] == previous) ++run;
            if (run >= 3) {
                const Code& match = t.matches[run];
                bits.put(match.bits, match.count + 1u);
            } else {
                const Code& literal = t.symbols[previous];
                for (std::size_t k = 0; k < run; ++k) bits.put(literal.bits, literal.count);
            }
            i += run;
            continue;
        }
        if (i >= 4 && n - i >= 4 && load_u32(bytes + i) == load_u32(bytes + i - 4)) {
            // A run of the pixel before: distance 4 (distance code bit 1).
            const std::size_t limit = std::min(n - i, kMaxMatch);
            std::size_t run = 4;
            while (run < limit && bytes[i + run] == bytes[i + run - 4]) ++run;
            const Code& match = t.matches[run];
            bits.put(match.bits | (1u << match.count), match.count + 1u);
            i += run;
            previous = bytes[i - 1];
            continue;
        }
        previous = bytes[i];
        have_previous = true;
        const Code& literal = t.symbols[previous];
        bits.put(literal.bits, literal.count);
        ++i;
    }
    have_previous_ = have_previous;
    previous_ = previous;
    bit_buffer_ = bits.buffer;
    bit_count_ = bits.count;
    out.resize(static_cast<std::size_t>(bits.at - out.data()));
}

void UltraFastDeflate::join(const UltraFastDeflate& piece, std::span<const std::uint8_t> piece_bytes,
                            std::vector<std::uint8_t>& out) {
    if (!started_) add({}, out);
    // The piece's bytes shifted by this stream's pending bits, four at a time (at most 31 bits
    // pending plus 32 fit the 64-bit buffer), then the piece's own pending bits.
    const std::size_t start = out.size();
    out.resize(start + piece_bytes.size() + 8);
    BitCursor bits{bit_buffer_, bit_count_, out.data() + start};
    std::size_t i = 0;
    for (; i + 4 <= piece_bytes.size(); i += 4) bits.put(load_u32(piece_bytes.data() + i), 32);
    for (; i < piece_bytes.size(); ++i) bits.put(piece_bytes[i], 8);
    if (piece.bit_count_ > 0) bits.put(static_cast<std::uint32_t>(piece.bit_buffer_), piece.bit_count_);
    bit_buffer_ = bits.buffer;
    bit_count_ = bits.count;
    out.resize(static_cast<std::size_t>(bits.at - out.data()));
    adler_ = static_cast<std::uint32_t>(adler32_combine(adler_, piece.adler_, static_cast<z_off_t>(piece.input_bytes_)));
    input_bytes_ += piece.input_bytes_;
    have_previous_ = piece.have_previous_ || have_previous_;
    previous_ = piece.have_previous_ ? piece.previous_ : previous_;
}

void UltraFastDeflate::finish(std::vector<std::uint8_t>& out) {
    if (!started_) add({}, out);
    const std::size_t start = out.size();
    out.resize(start + 4);
    BitCursor bits{bit_buffer_, bit_count_, out.data() + start};
    const Code& end = tables().symbols[kEndOfBlock];
    bits.put(end.bits, end.count);
    out.resize(static_cast<std::size_t>(bits.at - out.data()));
    while (bits.count > 0) {
        out.push_back(static_cast<std::uint8_t>(bits.buffer));
        bits.buffer >>= 8;
        bits.count = bits.count >= 8 ? bits.count - 8 : 0;
    }
    bit_buffer_ = 0;
    bit_count_ = 0;
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(adler_ >> shift));
}

}  // namespace brivanta::image
