#pragma once

#include <filesystem>
#include <memory>

#include "core/error.hpp"
#include "core/file_io/file_move.hpp"
#include "image/bgra_image.hpp"
#include "pin/pin_capture_source.hpp"

namespace brivanta::pin {

// A capture pin's asset: an ordinary PNG of its compatible frame (any viewer opens it) that also
// carries the whole immutable capture source: a ZIP stream ("source.json", then one raw BGRA
// entry "plane-NN.bgra" per plane, deflated) split into private `lmSC` chunks of at most 256 KiB,
// each with its CRC, placed right before `IEND`.
inline constexpr std::size_t kArchiveChunkBytes = 262'144;
inline constexpr std::uint64_t kMaxArchiveZipBytes = 276'824'064;
inline constexpr std::size_t kMaxArchiveChunks = 2'048;
inline constexpr std::size_t kMaxSourceDescriptionBytes = 491'520;

// The staging file's name begins with this; a crash between staging and the rename leaves it for
// the workspace's sweep.
inline constexpr std::string_view kArchiveStagingPrefix = ".brivanta-source-";

// Checks that the frame is exactly the source's content range, then writes the whole archive to a
// staging file beside the target, flushes it and publishes it in one rename (replacing only when
// allowed): a crash never leaves a torn PNG under the target name.
core::Result<void> write_capture_source_archive(const image::BgraImage& compatible_frame,
                                                const CaptureSourceMetadata& metadata,
                                                const PinCaptureSource& source,
                                                const std::filesystem::path& target, core::ReplaceExisting replace);

// Reads the source back, accepting only the exact layout the writer makes (every chunk's CRC, the
// ZIP's entries, order, sizes and flags), and proves it belongs to the document's metadata and to
// the compatible frame decoded from the same file.
core::Result<std::shared_ptr<const PinCaptureSource>> read_capture_source_archive(
    const std::filesystem::path& path, const CaptureSourceMetadata& metadata, const image::BgraImage& compatible_frame);

}  // namespace brivanta::pin
