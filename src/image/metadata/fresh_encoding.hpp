#pragma once

#include <cstdint>
#include <span>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/codecs/image_encoding.hpp"

namespace brivanta::image {

using core::Result;

// Where metadata goes into a fresh encoding, and what the WebP writer needs to know of it.
struct FreshEncodingLayout {
    std::size_t insert_at = 0;
    bool webp_extended = false;  // the file starts with a VP8X chunk
    bool webp_alpha = false;     // the image uses alpha
};

// Proves that `bytes` are exactly what this program's encoder writes for a `width` × `height`
// image of `format` (no ancillary chunk, segment or field it would not write), so metadata is
// only ever spliced into a structure known to the byte. Any deviation is the fresh-encoding error.
Result<FreshEncodingLayout> check_fresh_encoding(std::span<const std::uint8_t> bytes, ImageFormat format,
                                                 std::uint32_t width, std::uint32_t height,
                                                 const core::CancelToken& cancel);

core::Error fresh_encoding_error();
core::Error metadata_cancelled();

}  // namespace brivanta::image
