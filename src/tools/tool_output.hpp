#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "image/codecs/image_encoding.hpp"

// A tool's result image written to a new file: encoded in memory first, so a cancel before the
// write leaves nothing on disk, then moved into place without ever replacing a file.
namespace brivanta::tools {

// A result and the generation of source and options it was made for.
struct ToolResultImage {
    image::BgraImage image;
    std::uint64_t generation = 0;
};

struct SavedToolOutput {
    std::filesystem::path path;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The result still belongs to `current_generation`, the target passes
// `check_tool_output_target`, the encoder and the writer watch `cancel`; stopped when cancelled
// at any point, also when the encoder had finished.
core::Result<SavedToolOutput> save_tool_output(const ToolResultImage& result,
                                               std::uint64_t current_generation,
                                               const std::filesystem::path& output,
                                               const image::ImageEncoding& encoding,
                                               std::span<const std::filesystem::path> sources,
                                               const core::CancelToken& cancel);

}  // namespace brivanta::tools
