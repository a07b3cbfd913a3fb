#pragma once

#include <cstdint>
#include <vector>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "image/png/writer.hpp"

namespace brivanta::image {

using core::Result;

// Stored numbers (the save rules keep them): append only. Lossless and lossy WebP are two
// formats: 3 keeps its first meaning, WebP with the default lossless encoder, and lossy WebP
// came after it.
enum class PngCompression : std::uint8_t { Fast = 0, Balanced = 1, Small = 2 };
enum class ImageFormat : std::uint8_t { Png = 0, Jpeg = 1, Bmp = 2, WebpLossless = 3, WebpLossy = 4 };

// The encoding choice. Fields of the formats not chosen are still carried and still validated.
struct ImageEncoding {
    std::uint8_t webp_quality = 90;
    PngCompression png_compression = PngCompression::Fast;
    ImageFormat format = ImageFormat::Png;
    std::uint8_t jpeg_quality = 90;
};

PngPreset png_preset_for(PngCompression compression);

// JPEG quality first, then WebP quality, whatever the format.
Result<void> validate_image_encoding(const ImageEncoding& encoding);

// The complete file for `image` in the chosen format, or an error. A cancel seen before or after
// the work wins over whatever the work produced.
Result<std::vector<std::uint8_t>> encode_image_by_format(const BgraImage& image, const ImageEncoding& encoding,
                                                         const core::CancelToken& cancel);

}  // namespace brivanta::image
