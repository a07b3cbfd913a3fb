#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/file_io/file_identity.hpp"

namespace brivanta::library {

// The history keeps at most this many files, this many bytes in all and files this young.
inline constexpr std::size_t kHistoryMaxFiles = 50;
inline constexpr std::uint64_t kHistoryMaxBytes = 268'435'456;
inline constexpr std::chrono::seconds kHistoryMaxAge{2'592'000};
inline constexpr std::string_view kHistoryFolderName = "history";

struct HistoryPixelSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const HistoryPixelSize&, const HistoryPixelSize&) = default;
};

// One listed history file: what the listing saw, so that every later read or deletion can tell
// whether the path still names that file. A listing is only a snapshot; device and inode join
// size and time so that a file replaced by one of equal size and time is told apart too.
struct HistoryShot {
    std::filesystem::path path;
    std::uint64_t bytes = 0;
    std::chrono::system_clock::time_point modified;
    core::FileIdentity identity;
    std::optional<HistoryPixelSize> size; // filled by the library scan from the PNG header
    friend bool operator==(const HistoryShot&, const HistoryShot&) = default;
};

// "shot-{ms}-{pid}-{counter}-{width}x{height}.png", every number plain decimal.
std::string history_file_name(std::int64_t unix_ms, std::uint32_t pid, std::uint64_t counter,
                              std::uint32_t width, std::uint32_t height);
// Only such names (prefix and suffix compared case-sensitively) belong to the history.
bool is_history_file_name(std::string_view name);

inline constexpr std::size_t kPngHeadBytes = 33;
// The width and height of a PNG's first 33 bytes: the signature, an IHDR chunk of length 13 whose
// CRC matches, and both sides non-zero; none otherwise.
std::optional<HistoryPixelSize> read_png_header_size(std::span<const std::uint8_t> head);

}  // namespace brivanta::library
