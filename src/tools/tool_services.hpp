#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/codecs/image_encoding.hpp"

// The checks every image tool runs around a save: a result still belongs to the preview on
// screen, the target is acceptable, and a cancelled job ends as stopped rather than as an error.
// "Stopped" is the cancelled error "Image processing cancelled"; callers tell it apart by its kind
// (`core::is_cancelled_error`), never by its text.
namespace brivanta::tools {

core::Error image_processing_stopped();

// Go-ahead while the job's flag is clear, stopped once it is set.
core::Result<void> check_cancel_flag(const core::CancelToken& cancel);

// A tool result made for another generation of the source and options than the one on screen
// cannot be saved: "The source or options changed; wait for the current preview before saving".
core::Result<void> check_preview_is_current(std::uint64_t result_generation,
                                            std::uint64_t current_generation);

// The outcome of a cancellable file write as the tool shows it: finished when the bytes were
// written; stopped when they were not, or when the job was cancelled (a write that failed because
// the user stopped it is not an error to show); else the write's own error.
core::Result<void> map_tool_write_result(const core::Result<bool>& written,
                                         const core::CancelToken& cancel);

// Whether an output path may be written for `encoding`: the encoding choice, the file name, its
// extension against the format, an existing output folder, every source path (a local file), and
// an output that is none of the sources (also not through a link or a hard link to one); stopped
// when the job was cancelled meanwhile.
core::Result<void> check_tool_output_target(const std::filesystem::path& output,
                                    const image::ImageEncoding& encoding,
                                    std::span<const std::filesystem::path> sources,
                                    const core::CancelToken& cancel);

} // namespace brivanta::tools
