#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <variant>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/decode/decoded_image.hpp"
#include "image/png/preview.hpp"

namespace brivanta::viewer {

// A PNG beyond the decode limits, shown as its streamed preview.
struct ViewerPngPreview {
    std::shared_ptr<const image::FrozenPreviewSource> source;
    std::uint64_t file_length = 0;
};

using ViewerImage = std::variant<image::DecodedImage, ViewerPngPreview>;

// Whether the bytes are a PNG whose IHDR declares a side above 65535 or more than 32,000,000
// pixels: the viewer previews such a file instead of refusing it.
bool is_large_png(std::span<const std::uint8_t> bytes);

// What the image viewer opens: the file read within the shared budget, then decoded in full
// through the shared entry, or, for a large PNG, previewed at most 2048 a side.
core::Result<ViewerImage> open_viewer_image(const std::filesystem::path& path,
                                            std::uint64_t output_budget,
                                            std::uint64_t resident_bytes,
                                            const core::CancelToken& cancel);

} // namespace brivanta::viewer
