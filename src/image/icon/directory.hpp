#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/bilingual_text.hpp"
#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/decode/decoded_image.hpp"

namespace brivanta::image {

// Icon and cursor files: a 6-byte header, 1 to 256 directory entries, one PNG or DIB image each.
// The directory keeps every entry with its own verdict, so a file with one damaged size still
// opens with its others; pixels are decoded by the decode path's icon payload entries.

enum class IconKind : std::uint8_t { Icon = 0, Cursor = 1 };

struct IconDirectoryEntry {
    std::optional<core::BilingualText> error; // the entry breaks the entry rules
    std::uint64_t index = 0;
    std::uint32_t width = 0;  // 1 to 256 (a stored 0 is 256)
    std::uint32_t height = 0;
    std::uint64_t payload_size = 0;
    std::uint64_t payload_offset = 0;
    std::array<std::uint8_t, 16> raw_entry{};
    IconKind kind = IconKind::Icon;
    std::uint16_t hotspot_x = 0; // cursors only
    std::uint16_t hotspot_y = 0;
    std::uint16_t bit_count = 0; // icons only
};

struct IconDirectory {
    std::vector<IconDirectoryEntry> entries;
    std::span<const std::uint8_t> source;
    IconKind kind = IconKind::Icon;
};

// The kind the first four bytes name: 00 00 01 00 an icon, 00 00 02 00 a cursor.
std::optional<IconKind> icon_kind_of(std::span<const std::uint8_t> bytes);

core::Result<IconDirectory> read_icon_directory(std::span<const std::uint8_t> bytes, IconKind kind,
                                                const core::CancelToken& cancel);

// The entry to show: the deepest, then the largest, among the entries that passed the entry
// rules (the last one on a tie with it, else the first); an entry with a verdict is chosen only
// when no entry passed, and decoding it then reports its verdict.
std::size_t pick_best_icon_entry(const IconDirectory& directory);

struct IconDecodeRequest {
    std::size_t index = 0;
    std::uint64_t output_budget = kDecodeCeiling;
    std::uint64_t resident_bytes = 0;
    DecodeBudgetMode mode = DecodeBudgetMode::Own; // of the nested decode: Own or Shared
};

// One entry decoded and checked against its directory entry; the record names ICO for cursors
// too and its encoded size is the whole file's.
core::Result<DecodedImage> decode_icon_entry(const IconDirectory& directory,
                                             const IconDecodeRequest& request,
                                             const core::CancelToken& cancel);

} // namespace brivanta::image
