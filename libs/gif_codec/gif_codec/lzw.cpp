#include "gif_codec/lzw.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>

namespace gif_codec {
namespace {

constexpr std::uint32_t kMaxCode = 4095;

// Codes packed least significant bit first, as GIF stores them.
class BitPacker {
public:
    explicit BitPacker(std::vector<std::uint8_t>& out) : out_(out) {}
    void put(std::uint32_t code, std::uint32_t width) {
        bits_ |= static_cast<std::uint64_t>(code) << count_;
        count_ += width;
        while (count_ >= 8) {
            out_.push_back(static_cast<std::uint8_t>(bits_));
            bits_ >>= 8;
            count_ -= 8;
        }
    }
    void flush() {
        if (count_ > 0) out_.push_back(static_cast<std::uint8_t>(bits_));
        bits_ = 0;
        count_ = 0;
    }

private:
    std::vector<std::uint8_t>& out_;
    std::uint64_t bits_ = 0;
    std::uint32_t count_ = 0;
};

// The string table as (prefix code, next index) → code, open addressing over a power of two
// comfortably above 4,096 entries so a reset costs one small fill.
class CodeTable {
public:
    void clear() { keys_.fill(kEmpty); }
    int find(std::uint32_t key) const {
        for (std::uint32_t at = slot(key);; at = (at + 1) & kMask) {
            if (keys_[at] == kEmpty) return -1;
            if (keys_[at] == key) return codes_[at];
        }
    }
    void insert(std::uint32_t key, std::uint16_t code) {
        std::uint32_t at = slot(key);
        while (keys_[at] != kEmpty) at = (at + 1) & kMask;
        keys_[at] = key;
        codes_[at] = code;
    }

private:
    static constexpr std::uint32_t kSize = 8192;
    static constexpr std::uint32_t kMask = kSize - 1;
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
    static std::uint32_t slot(std::uint32_t key) { return (key * 2654435761u) >> 19; }
    std::array<std::uint32_t, kSize> keys_{};
    std::array<std::uint16_t, kSize> codes_{};
};

}  // namespace

std::uint8_t lzw_minimum_code_size(std::span<const std::uint8_t> indices) {
    const std::uint8_t largest = indices.empty() ? 0 : *std::max_element(indices.begin(), indices.end());
    return static_cast<std::uint8_t>(std::max(2, static_cast<int>(std::bit_width(largest))));
}

std::vector<std::uint8_t> encode_gif_lzw(std::span<const std::uint8_t> indices) {
    const std::uint8_t minimum = lzw_minimum_code_size(indices);
    std::vector<std::uint8_t> out;
    out.reserve(indices.size() / 2 + 16);
    out.push_back(minimum);
    BitPacker bits(out);
    const std::uint32_t clear_code = 1u << minimum;
    const std::uint32_t end_code = clear_code + 1;
    std::uint32_t width = minimum + 1u;
    std::uint32_t next_code = end_code + 1;
    auto table = std::make_unique<CodeTable>();
    table->clear();
    // After each code, a decoder widens once the next code it would assign no longer fits.
    const auto emit = [&](std::uint32_t code) {
        bits.put(code, width);
        if (next_code >= (1u << width) && code <= kMaxCode && width < 12) ++width;
    };
    bits.put(clear_code, width);
    if (indices.empty()) {
        bits.put(end_code, width);
        bits.flush();
        return out;
    }
    std::uint32_t current = indices[0];
    for (std::size_t i = 1; i < indices.size(); ++i) {
        const std::uint32_t pixel = indices[i];
        const std::uint32_t key = current << 8 | pixel;
        if (const int found = table->find(key); found >= 0) {
            current = static_cast<std::uint32_t>(found);
            continue;
        }
        emit(current);
        current = pixel;
        if (next_code >= kMaxCode) {
            emit(clear_code);
            next_code = end_code + 1;
            width = minimum + 1u;
            table->clear();
        } else {
            table->insert(key, static_cast<std::uint16_t>(next_code++));
        }
    }
    emit(current);
    emit(end_code);
    bits.flush();
    return out;
}

}  // namespace gif_codec
