#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "core/file_io/file_move.hpp"
#include "image/codecs/image_encoding.hpp"

// The image compressor's save: the bytes already encoded for the preview on screen go to the
// chosen file as they are; nothing is encoded again.
namespace brivanta::tools {

// What the compressor made when it encoded: the bytes, the generation of the source and options
// they were made for, the encoded image's size and the encoding.
struct CompressionResult {
    std::vector<std::uint8_t> bytes;
    std::uint64_t generation = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    image::ImageEncoding encoding;
};

struct CompressedImageSaved {
    std::filesystem::path path;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The compressor window's side of a save that runs on its worker: the generation of the preview
// it shows now (the user may change the options while the worker runs), and its file writer.
class CompressorSaveHost {
public:
    virtual ~CompressorSaveHost() = default;
    virtual std::uint64_t current_preview_generation() const = 0;
    // True when written, false when cancelled; as `write_output_file_cancellable`.
    virtual core::Result<bool> write_output_file(std::span<const std::uint8_t> bytes,
                                                 const std::filesystem::path& target,
                                                 core::ReplaceExisting replace,
                                                 const core::CancelToken& cancel) = 0;
};

// The writer a window lends: a temporary file beside the target, written in slices with the
// cancel flag looked at before each, flushed and moved into place (replacing only when allowed).
core::Result<bool> write_output_file_cancellable(std::span<const std::uint8_t> bytes,
                                                 const std::filesystem::path& target,
                                                 core::ReplaceExisting replace,
                                                 const core::CancelToken& cancel);

// Writes `result` to `output` when it still belongs to the host's preview and the target passes
// the tool's checks; never replaces an existing file. Stopped (`image_processing_stopped`) when
// cancelled, also during the write; nothing is written before every check passed.
core::Result<CompressedImageSaved> save_compressed_image(const CompressionResult& result,
                                                         CompressorSaveHost& host,
                                                         const std::filesystem::path& output,
                                                         std::span<const std::filesystem::path> sources,
                                                         const core::CancelToken& cancel);

} // namespace brivanta::tools
