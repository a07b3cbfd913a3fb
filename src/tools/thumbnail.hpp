#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "core/error.hpp"
#include "image/bgra_image.hpp"

// Small previews of image files for the tools' source strips and the collage: one decode at a
// time in the whole process (a thumbnail decode may hold up to 128 MB), scaled to fit 480 × 320.
namespace brivanta::tools {

struct Thumbnail {
    std::uint32_t source_width = 0;
    std::uint32_t source_height = 0;
    image::BgraImage image;  // at most 480 × 320
};

// Answers whether the caller gave up; asked while another decode holds the gate.
using ThumbnailCancelled = std::function<bool()>;

// How long a waiter asks and sleeps before it gives up on a decode that never ends. A caller that
// never cancels would otherwise poll forever behind a hung decode.
inline constexpr std::chrono::seconds kThumbnailGateWait{30};

// The process-wide gate: held from a successful take to the end of a thumbnail decode, whatever
// path ends it.
class ThumbnailGateHold {
public:
    ThumbnailGateHold() = default;
    ThumbnailGateHold(const ThumbnailGateHold&) = delete;
    ThumbnailGateHold& operator=(const ThumbnailGateHold&) = delete;
    ~ThumbnailGateHold();
    bool try_take();

private:
    bool held_ = false;
};

// "Thumbnail decoding cancelled" when the callback answers yes.
core::Result<void> check_thumbnail_canceled(const ThumbnailCancelled& cancelled);

core::Result<Thumbnail> decode_source_thumbnail(
    const std::filesystem::path& path, const ThumbnailCancelled& cancelled,
    std::chrono::milliseconds gate_wait = kThumbnailGateWait);

// An image file as a source of the image tools: its identity (key, size, modification time) and
// its thumbnail. The size and time are kept twice: as found and as last checked.
struct FileSourceEntry {
    std::string key;  // "file:" and the path
    std::uint64_t size = 0;
    std::uint64_t last_write = 0;  // 100-ns ticks since 1601-01-01 UTC, the design's file time
    std::uint64_t checked_size = 0;
    std::uint64_t checked_last_write = 0;
    Thumbnail thumbnail;
};

// Reads a regular file's identity and thumbnail; a folder or a link gives "Not a file".
core::Result<FileSourceEntry> load_file_source_entry(const std::filesystem::path& path);

}  // namespace brivanta::tools
