#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/decode/decoded_image.hpp"

namespace brivanta::image {

// The decode entries the rest of the program calls: each fixes how the input is obtained, the
// budget mode and the output budget. Files are read whole with `read_image_file_within`; a read
// failure is the entry's error. Entries whose callers share memory with the decode
// (`resident_bytes`) check the cancel flag once more on the finished result, so that a decode
// whose flag was set during its last step still ends as cancelled.

// Blocking, never cancelled, 256 MiB output budget, own budget (the history page, self-tests).
core::Result<DecodedImage> decode_image_file_blocking(const std::filesystem::path& path);
// The same with the caller's output budget (tool thumbnails).
core::Result<DecodedImage> decode_image_file_with_budget(const std::filesystem::path& path,
                                                         std::uint64_t output_budget);
// Cancellable, own budget (collage and PDF windows, the tool source strip, batch retries).
core::Result<DecodedImage> read_and_decode_image_file(const std::filesystem::path& path,
                                                      std::uint64_t output_budget,
                                                      const core::CancelToken& cancel);

struct SharedDecode {
    std::uint64_t output_budget = kDecodeCeiling;
    std::uint64_t resident_bytes = 0;
};

// Shared budget: JPEG, TIFF, WebP and GIF are checked before decoding; other formats must be PNG,
// JPEG or BMP.
core::Result<DecodedImage> read_and_decode_image_file_shared(const std::filesystem::path& path,
                                                             const SharedDecode& shared,
                                                             const core::CancelToken& cancel);
// Shared budget with every format's workspace check (the compare tool, single-image tools).
core::Result<DecodedImage> read_and_decode_image_file_extended(const std::filesystem::path& path,
                                                               const SharedDecode& shared,
                                                               const core::CancelToken& cancel);
// Streaming budget: PNG, BMP and JPEG only (the viewer's neighbour prefetch).
core::Result<DecodedImage> read_and_decode_image_file_streaming(const std::filesystem::path& path,
                                                                const SharedDecode& shared,
                                                                const core::CancelToken& cancel);

// Bytes already in memory (the caller keeps them): own budget, never cancelled (pins).
core::Result<DecodedImage> decode_image_bytes(std::span<const std::uint8_t> bytes);
// Bytes in a buffer of `capacity` with every workspace check (encoded-result previews, the viewer).
core::Result<DecodedImage> decode_image_bytes_shared(std::span<const std::uint8_t> bytes,
                                                     std::uint64_t capacity,
                                                     const SharedDecode& shared,
                                                     const core::CancelToken& cancel);

} // namespace brivanta::image
