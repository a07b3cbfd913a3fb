#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Fixed-width integers of file formats: read from bytes the caller has checked are there, and
// appended to a growing file. Every reader and writer of a binary layout uses these.
namespace brivanta::image {

constexpr std::uint16_t read_le16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
constexpr std::uint32_t read_le24(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8) | (std::uint32_t{b[at + 2]} << 16);
}
constexpr std::uint32_t read_le32(std::span<const std::uint8_t> b, std::size_t at) {
    return read_le24(b, at) | (std::uint32_t{b[at + 3]} << 24);
}
constexpr std::uint64_t read_le64(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint64_t{read_le32(b, at)} | (std::uint64_t{read_le32(b, at + 4)} << 32);
}
constexpr std::uint16_t read_be16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}
constexpr std::uint32_t read_be32(std::span<const std::uint8_t> b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
           (std::uint32_t{b[at + 2]} << 8) | std::uint32_t{b[at + 3]};
}

// Appends the low `bytes` bytes of `value`, least significant first.
inline void append_le(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
// Appends the low `bytes` bytes of `value`, most significant first.
inline void append_be(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace brivanta::image
