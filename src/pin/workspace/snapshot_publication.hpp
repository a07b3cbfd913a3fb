#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "core/file_io/atomic_write.hpp"
#include "image/bgra_image.hpp"
#include "pin/content/pin_adjustments.hpp"
#include "pin/pin_capture_source.hpp"
#include "pin/workspace/record_updates.hpp"
#include "pin/workspace/wire_pin.hpp"
#include "pin/workspace/workspace_commit.hpp"

namespace brivanta::pin {

// Snapshot limits: sides up to 65535 with at most 32,000,000 pixels; a PNG below 256 MiB.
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
    // The processing original a screenshot pin publishes beside its snapshot.
    std::optional<std::string> original_file;
    CommitReport report;
};

// A file encoded and flushed to a temporary file of `pins`, named so that no sweep mistakes it for
// an asset; dropping it removes the file unless it was published.
struct StagedAsset {
    core::SaveTempFile file;
    std::uint64_t bytes = 0;
};

// A snapshot (within the limits above) staged for a record's commit, before any lock is taken.
core::Result<StagedAsset> stage_pin_snapshot(const std::filesystem::path& root, const image::BgraImage& snapshot);

// Under the caller's workspace lock: gives the staged snapshot the next free name of the stem of
// record `id` (a new stem for a record that has none), makes it the record's image, and has the
// commit of `options` move it into place just before the rows are written. `staged` must outlive
// that commit.
core::Result<void> attach_staged_snapshot(const std::filesystem::path& root, PinWorkspace& workspace,
                                          std::string_view id, const StagedAsset& staged, CommitOptions& options);

// Every publisher encodes and flushes its files to temporary files of `pins` without the
// workspace lock; under the lock the next free versions of the pin's stem are chosen, the files
// renamed into place without replacing anything, and the record committed naming them. Older
// versions are swept afterwards. Every check fails before anything is written or locked.

// A plain bitmap as the record's whole content: its text document, original, raster document and
// processing history are cleared; the window sizing stays.
core::Result<PublishedSnapshot> publish_pin_bitmap_snapshot(const std::filesystem::path& root, std::string_view id,
                                                           const image::BgraImage& snapshot,
                                                           const SnapshotUpdate& update);

// A pin without raster document: an image pin, or a text pin with its text document, whose size
// must be the snapshot's and whose state may carry no image adjustment.
core::Result<PublishedSnapshot> publish_pin_snapshot(const std::filesystem::path& root, std::string_view id,
                                                    const image::BgraImage& snapshot, const SnapshotUpdate& update,
                                                    WindowSizing sizing,
                                                    const std::optional<WireTextDocument>& text_document);

// What a screenshot pin stores beside its snapshot.
struct ScreenshotPinInput {
    WireRasterDocument document;
    std::optional<WireProcessingHistory> processing_history;
    std::optional<WirePresentationStyle> style;
    // The processing original: the compatible frame of a capture, and with `source` (required
    // exactly when the document carries its capture source) written as the capture-source archive.
    const image::BgraImage* original = nullptr;
    const PinCaptureSource* source = nullptr;
    // The name of the processing original this record published earlier from the same content
    // (`PublishedSnapshot::original_file`). When the record still names it and the file is in
    // place, it is kept rather than written again; otherwise the original is written anew.
    std::optional<std::string> published_original;
};

// A screenshot pin: the snapshot (its processed, annotated image) and its processing original,
// with the raster document, processing history and appearance; the text document is cleared.
core::Result<PublishedSnapshot> publish_screenshot_pin_snapshot(const std::filesystem::path& root, std::string_view id,
                                                               const image::BgraImage& snapshot,
                                                               const SnapshotUpdate& update, WindowSizing sizing,
                                                               const ScreenshotPinInput& input);

// The save of a window whose content the record's snapshot already shows: the record takes the
// update's state, placement and status (and `sizing`) and keeps its files, so nothing is encoded
// and no version is set aside. False, with nothing written, when the record names no snapshot in
// place or stores other image adjustments: then only a publication may store the content.
core::Result<bool> store_pin_update_keeping_snapshot(const std::filesystem::path& root, std::string_view id,
                                                     const SnapshotUpdate& update, SizingChoice sizing);

// Width and height from a PNG's header, without decoding it.
core::Result<PixelSize> read_png_size(const std::filesystem::path& path);

}  // namespace brivanta::pin
