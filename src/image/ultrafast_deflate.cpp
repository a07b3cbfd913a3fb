#include "image/ultrafast_deflate.hpp"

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
    std::array<Code, kMaxMatch + 1> matches{};  // length symbol, extra bits and the distance-1 code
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
        // The single distance code (distance 1) is one 0 bit after the length.
        tables.matches[length] = {symbol.bits | (extra << symbol.count),
                                  static_cast<std::uint8_t>(symbol.count + extra_bits + 1)};
    }

    // Header: 286 literal/length codes, 1 distance code, all 19 code-length codes; the
    // code-length alphabet uses 4-bit codes for the lengths 0-15 (none for the repeat codes).
    tables.header.push_back({kSymbols - 257, 5});
    tables.header.push_back({0, 5});
    tables.header.push_back({19 - 4, 4});
    for (auto symbol : kCodeLengthOrder) tables.header.push_back({symbol < 16 ? 4u : 0u, 3});
    for (auto length : lengths) tables.header.push_back({reverse_bits(length, 4), 4});
    tables.header.push_back({reverse_bits(1, 4), 4});  // the distance code is 1 bit long
    return tables;
}

const Tables& tables() {
    static const Tables instance = build_tables();
    return instance;
}

}  // namespace

UltraFastDeflate::UltraFastDeflate() { (void)tables(); }

void UltraFastDeflate::add(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out) {
    const Tables& t = tables();
    if (!started_) {
        out.push_back(0x78);  // deflate, 32 KiB window
        out.push_back(0x01);  // fastest compression, check bits
        put_bits(1, 1, out);  // final block
        put_bits(2, 2, out);  // dynamic Huffman codes
        for (const Code& code : t.header) put_bits(code.bits, code.count, out);
        started_ = true;
    }
    adler_ = static_cast<std::uint32_t>(adler32(adler_, data.data(), static_cast<uInt>(data.size())));
    out.reserve(out.size() + data.size() + 16);

    const std::uint8_t* bytes = data.data();
    const std::size_t n = data.size();
    std::size_t i = 0;
    while (i < n) {
        if (have_previous_ && bytes[i] == previous_) {
            const std::size_t limit = std::min(n - i, kMaxMatch);
            std::size_t run = 1;
            while (run < limit && bytes[i + run] == previous_) ++run;
            if (run >= 3) {
                const Code& match = t.matches[run];
                put_bits(match.bits, match.count, out);
            } else {
                const Code& literal = t.symbols[previous_];
                for (std::size_t k = 0; k < run; ++k) put_bits(literal.bits, literal.count, out);
            }
            i += run;
            continue;
        }
        previous_ = bytes[i];
        have_previous_ = true;
        const Code& literal = t.symbols[previous_];
        put_bits(literal.bits, literal.count, out);
        ++i;
    }
}

void UltraFastDeflate::finish(std::vector<std::uint8_t>& out) {
    if (!started_) add({}, out);
    const Code& end = tables().symbols[kEndOfBlock];
    put_bits(end.bits, end.count, out);
    while (bit_count_ > 0) {
        out.push_back(static_cast<std::uint8_t>(bit_buffer_));
        bit_buffer_ >>= 8;
        bit_count_ = bit_count_ >= 8 ? bit_count_ - 8 : 0;
    }
    bit_buffer_ = 0;
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(adler_ >> shift));
}

}  // namespace brivanta::image
