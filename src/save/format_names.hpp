#pragma once

#include <optional>
#include <string_view>

#include "image/codecs/image_encoding.hpp"

// The names the save rules give image formats and PNG compression levels, stored and read.
namespace brivanta::save {

// "png", "jpg"/"jpeg", "bmp", "webp" after lowering ASCII letters; none for any other text. WebP
// of the save rules is the lossless encoder.
std::optional<image::ImageFormat> parse_image_format_name(std::string_view text);
// Exactly "fast", "balanced" or "small" (no case folding).
std::optional<image::PngCompression> parse_png_compression_name(std::string_view text);

// The stored names: "png", "jpeg", "bmp", "webp".
std::string_view image_format_name(image::ImageFormat format);
// The extension written: "png", "jpg", "bmp", "webp".
std::string_view image_format_extension(image::ImageFormat format);
std::string_view png_compression_name(image::PngCompression compression);

}  // namespace brivanta::save
