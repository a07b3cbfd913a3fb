#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "core/error.hpp"
#include "core/geometry.hpp"

namespace brivanta::capture {

// The last region the user selected, kept in the data directory as `last_region.bin` so that the
// quick-action source "last region" can take the same area again. The 32-byte record carries a
// fingerprint of the virtual desktop it was taken on and a checksum; a record of another layout,
// a damaged one, or one that no longer fits is ignored.
inline constexpr char kLastRegionFile[] = "last_region.bin";
inline constexpr std::uint32_t kLastRegionMagic = 0x4C4D4C01;

using RelativeRegion = core::Rect<std::uint32_t>;

// 64-bit FNV-1a over x, y, width and height, each as 4 little-endian bytes.
std::uint64_t desktop_fingerprint(const core::DesktopRect& desktop);

// The 32 bytes of a record, or the error "上次截图区域超出桌面或坐标溢出".
core::Result<std::array<std::uint8_t, 32>> encode_last_region(const core::DesktopRect& desktop,
                                                              const RelativeRegion& region);
// The region relative to `desktop`, or none for any problem.
std::optional<RelativeRegion> decode_last_region(std::span<const std::uint8_t> bytes,
                                                 const core::DesktopRect& desktop);

// Reads `<data dir>/last_region.bin`; never fails.
std::optional<RelativeRegion> read_last_region(const std::filesystem::path& data_dir, const core::DesktopRect& desktop);

// Writes it through a temporary file beside it, replacing the old record in one step; the old
// file stays unchanged on every failure.
core::Result<void> write_last_region(const std::filesystem::path& data_dir, const core::DesktopRect& desktop,
                                     const RelativeRegion& region);

}  // namespace brivanta::capture
