#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace brivanta::image {

// Fixed-width integers read from file bytes at `at`; the caller has checked that they are there.
inline std::uint16_t load_be16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}
inline std::uint32_t load_be32(std::span<const std::uint8_t> b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}
inline std::uint16_t load_le16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
inline std::uint32_t load_le24(std::span<const std::uint8_t> b, std::size_t at) {
    return b[at] | (std::uint32_t{b[at + 1]} << 8) | (std::uint32_t{b[at + 2]} << 16);
}
inline std::uint32_t load_le32(std::span<const std::uint8_t> b, std::size_t at) {
    return load_le24(b, at) | (std::uint32_t{b[at + 3]} << 24);
}

}  // namespace brivanta::image
