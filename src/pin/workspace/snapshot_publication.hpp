#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "pin/workspace/wire_pin.hpp"
#include "pin/workspace/workspace_commit.hpp"

namespace brivanta::pin {

// Snapshot limits: sides 1 to 65535 with at most 32,000,000 pixels; a PNG below 256 MiB.
inline constexpr std::uint64_t kMaxSnapshotPixels = 32'000'000;
inline constexpr std::uint64_t kMaxSnapshotFileBytes = 268'435'456;

struct SnapshotUpdate {
    WireState state;
    WirePlacement placement;
    // The last act of a closing window: the record becomes closed and moves to the end.
    bool closed = false;
};

struct PublishedSnapshot {
    std::string image_file;
    CommitReport report;
};

// Publishes a plain bitmap as the record's new image: the PNG is encoded and flushed to a
// temporary file without the workspace lock; under the lock the next free version of the pin's
// stem is chosen and the file renamed into place without replacing anything, and the record is
// committed naming it (its text document, original, raster document and processing history are
// cleared). Older versions are swept afterwards.
core::Result<PublishedSnapshot> publish_pin_bitmap_snapshot(const std::filesystem::path& root, std::string_view id,
                                                           const image::BgraImage& snapshot,
                                                           const SnapshotUpdate& update);

}  // namespace brivanta::pin
