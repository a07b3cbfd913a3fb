/*
 * Translates between encoding choices and the short texts that save rules store. Parsing returns
 * nothing for unknown text, so a caller can keep its default, while the opposite direction has an
 * answer even for a value outside the enum: "png" or "fast".
 */
#include "save/format_names.hpp"

#include <string>

#include "core/ascii.hpp"

namespace brivanta::save {

using image::ImageFormat;
using image::PngCompression;

std::optional<ImageFormat> parse_image_format_name(std::string_view text) {
    const std::string lower = core::ascii_lower(text);
    if (lower == "png") return ImageFormat::Png;
    if (lower == "jpg" || lower == "jpeg") return ImageFormat::Jpeg;
    if (lower == "bmp") return ImageFormat::Bmp;
    // Reading "webp" selects the lossless encoder, so a lossy WebP format that image_format_name
    // writes as "webp" reads back as lossless.
    if (lower == "webp") return ImageFormat::WebpLossless;
    return std::nullopt;
}

std::optional<PngCompression> parse_png_compression_name(std::string_view text) {
    if (text == "fast") return PngCompression::Fast;
    if (text == "balanced") return PngCompression::Balanced;
    if (text == "small") return PngCompression::Small;
    return std::nullopt;
}

std::string_view image_format_name(ImageFormat format) {
    switch (format) {
    case ImageFormat::Png: return "png";
    case ImageFormat::Jpeg: return "jpeg";
    case ImageFormat::Bmp: return "bmp";
    case ImageFormat::WebpLossless:
    case ImageFormat::WebpLossy: return "webp";
    }
    return "png";
}

std::string_view image_format_extension(ImageFormat format) {
    // JPEG is the one format whose extension differs from its stored name.
    return format == ImageFormat::Jpeg ? "jpg" : image_format_name(format);
}

std::string_view png_compression_name(PngCompression compression) {
    switch (compression) {
    case PngCompression::Fast: return "fast";
    case PngCompression::Balanced: return "balanced";
    case PngCompression::Small: return "small";
    }
    return "fast";
}

}  // namespace brivanta::save
