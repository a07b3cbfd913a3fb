/*
 * Composes and recognises history file names, and reads a picture's dimensions from a PNG's
 * opening bytes without decoding any pixels.
 */
#include "library/history_shot.hpp"

#include <fmt/format.h>

#include "image/decode/metadata_payloads.hpp"

namespace brivanta::library {
namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// The caller ensures that offset + 3 is within `bytes`. For example, 00 00 07 80 gives 0x780 =
// 1920.
std::uint32_t big_endian_at(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return (std::uint32_t{bytes[offset]} << 24) | (std::uint32_t{bytes[offset + 1]} << 16) |
           (std::uint32_t{bytes[offset + 2]} << 8) | std::uint32_t{bytes[offset + 3]};
}

}  // namespace

std::string history_file_name(std::int64_t unix_ms, std::uint32_t pid, std::uint64_t counter,
                              std::uint32_t width, std::uint32_t height) {
    return fmt::format("shot-{}-{}-{}-{}x{}.png", unix_ms, pid, counter, width, height);
}

// The numbers between prefix and suffix are not parsed, so "shot-x.png" passes too.
bool is_history_file_name(std::string_view name) {
    return name.starts_with("shot-") && name.ends_with(".png");
}

std::optional<HistoryPixelSize> read_png_header_size(std::span<const std::uint8_t> head) {
    // Every fixed offset below relies on this length check.
    if (head.size() < kPngHeadBytes) return std::nullopt;
    if (!std::equal(kPngSignature.begin(), kPngSignature.end(), head.begin())) return std::nullopt;
    if (big_endian_at(head, 8) != 13) return std::nullopt;
    if (head[12] != 'I' || head[13] != 'H' || head[14] != 'D' || head[15] != 'R') return std::nullopt;
    // The CRC covers the chunk type and data but not the length: 4 + 13 = 17 bytes from offset 12,
    // which ends at 29, where the stored CRC begins.
    const auto crc = image::crc32_chunks({head.subspan(12, 17)}, {});
    if (!crc || *crc != big_endian_at(head, 29)) return std::nullopt;
    const HistoryPixelSize size{big_endian_at(head, 16), big_endian_at(head, 20)};
    if (size.width == 0 || size.height == 0) return std::nullopt;
    return size;
}

}  // namespace brivanta::library
