#pragma once

#include <cstdint>
#include <span>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/decode/decoded_image.hpp"
#include "image/heif/bmff_recognition.hpp"
#include "image/heif/heif_directory.hpp"

namespace brivanta::image {

// One decoded HEIF/AVIF still with the facts of its item.
struct SystemImageResult {
    DecodedImage image;
    std::uint32_t image_count = 0; // candidate items of the file
    std::uint32_t item_index = 0;
    std::uint32_t item_id = 0;
    std::uint8_t bit_depth = 0;
    std::optional<CicpColour> container_colour;
    CicpColour bitstream_colour;
    bool primary = false;
    bool hdr_mapped = false; // the high-precision PQ/HLG route made the pixels
};

// Decodes candidate `item_index` (0: the primary item) of a HEIF, HEIC or AVIF file: the
// container and the item's bitstream are checked first, then libheif decodes a rewritten file
// holding that one item only, never the user's file; the item's EXIF orientation is applied here
// and its colour processed. `held_bytes` is what the caller holds for the job, the input
// included.
core::Result<SystemImageResult> decode_with_system_decoder(std::span<const std::uint8_t> bytes,
                                                           std::uint64_t held_bytes,
                                                           BmffImageKind kind,
                                                           std::uint32_t item_index,
                                                           std::uint64_t output_budget,
                                                           const core::CancelToken& cancel);

// The budget sums around the decoder: held bytes plus the rewritten file plus the item's decode
// budget, and then the decoded pixels twice (the library's and our copy) with its own buffer.
core::Result<std::uint64_t> check_system_buffer_sum(std::uint64_t length, std::uint64_t other);
core::Result<std::uint64_t> check_system_pixel_budget(std::uint64_t file_length,
                                                      std::uint64_t held_with_file,
                                                      std::uint32_t width, std::uint32_t height,
                                                      std::uint32_t native_bytes_per_pixel,
                                                      std::uint64_t output_budget);

} // namespace brivanta::image
