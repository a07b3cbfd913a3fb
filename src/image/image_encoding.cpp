/*
 * Encodes a BGRA image as WebP, BMP, JPEG or PNG according to the format in ImageEncoding.
 * encode_image_by_format wraps encode_checked with a cancel test on either side; encode_checked
 * validates the image and the settings, then picks the encoder. JPEG and BMP receive a flattened
 * RGB copy, lossless WebP an RGBA copy, while lossy WebP and PNG are given the image's own pixels.
 * flatten_alpha_onto_white is a separate helper that works in place.
 */
#include "image/image_encoding.hpp"

#include <new>
#include <string>

#include <webp/encode.h>

#include "image/encoders/bmp.hpp"
#include "image/encoders/jpeg.hpp"
#include "image/encoders/webp_lossy.hpp"

namespace brivanta::image {

using core::Error;

namespace {

constexpr std::uint64_t kLossyWebpOutputLimit = 134'217'728;
constexpr std::uint32_t kLosslessWebpMaxSide = 16384;
constexpr std::uint64_t kLosslessWebpMaxPixels = 32'000'000;

Error encoding_cancelled() {
    return Error{core::ErrorKind::cancelled, {"图片编码已取消", "Image encoding canceled"}};
}

// RGB over white: the JPEG and BMP branches drop alpha with the same rule as the flattening.
std::vector<std::uint8_t> flattened_rgb(const BgraImage& image) {
    // Widened before multiplying, so the product is not computed in 32 bits. Nothing here tests
    // image.pixels against it: the caller must have checked the layout first.
    const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
    std::vector<std::uint8_t> rgb(pixels * 3);
    const std::uint8_t* source = image.pixels.data();
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t alpha = source[i * 4 + 3];
        // Source pixels are stored B, G, R, A, so index 2 is red and comes first in the output.
        rgb[i * 3] = flatten_channel(source[i * 4 + 2], alpha);
        rgb[i * 3 + 1] = flatten_channel(source[i * 4 + 1], alpha);
        rgb[i * 3 + 2] = flatten_channel(source[i * 4], alpha);
    }
    return rgb;
}

Result<std::vector<std::uint8_t>> encode_lossless_webp(const BgraImage& image) {
    // Both limits apply: 8000 × 4000 is exactly 32,000,000 pixels and passes, 8000 × 4001 is
    // refused although each side is well under 16384.
    if (image.width > kLosslessWebpMaxSide || image.height > kLosslessWebpMaxSide ||
        std::uint64_t{image.width} * image.height > kLosslessWebpMaxPixels) {
        return Error::bad_input({"无损 WebP 超过 16384 单边或 3200 万像素限制",
                                 "Lossless WebP exceeds 16384 px per side or 32 megapixels"});
    }
    std::vector<std::uint8_t> rgba;
    try {
        // Only the allocation sits in the try block. Once the capacity is reserved, the resize
        // below needs no new memory and so cannot raise bad_alloc.
        rgba.reserve(image.pixels.size());
    } catch (const std::bad_alloc&) {
        return Error::budget({"无法分配无损 WebP 的像素副本", "Cannot allocate the pixel copy for lossless WebP"});
    }
    rgba.resize(image.pixels.size());
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = image.pixels[i + 2];
        rgba[i + 1] = image.pixels[i + 1];
        rgba[i + 2] = image.pixels[i];
        rgba[i + 3] = image.pixels[i + 3];
    }
    // Default lossless settings, except that the colour under fully transparent pixels is kept:
    // libwebp would otherwise rewrite it, and a lossless file must give back the same pixels.
    WebPConfig config;
    WebPPicture picture;
    // Both init calls return 0 when the header and the linked libwebp disagree on the ABI version.
    if (!WebPConfigInit(&config) || !WebPPictureInit(&picture)) return Error::internal("WebP 接口版本不兼容");
    config.lossless = 1;
    config.exact = 1;
    // Makes the import keep ARGB samples; otherwise libwebp would convert the pixels to YUV and
    // lose colour precision before the lossless encoder ran.
    picture.use_argb = 1;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    WebPMemoryWriter memory;
    WebPMemoryWriterInit(&memory);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &memory;
    // A failed import skips the encode. The result is kept in a flag so that the cleanup below
    // runs for success and failure alike.
    const bool encoded = WebPPictureImportRGBA(&picture, rgba.data(), static_cast<int>(image.width * 4)) &&
                         WebPEncode(&config, &picture);
    const auto code = picture.error_code;
    WebPPictureFree(&picture);
    // The writer owns its memory until the clear call, so the bytes must be copied out before it.
    std::vector<std::uint8_t> bytes(memory.mem, memory.mem + memory.size);
    WebPMemoryWriterClear(&memory);
    if (!encoded) return Error::internal("无损 WebP 编码失败：" + std::to_string(static_cast<int>(code)));
    return bytes;
}

Result<std::vector<std::uint8_t>> encode_checked(const BgraImage& image, const ImageEncoding& encoding,
                                                 const core::CancelToken& cancel) {
    // Has to run before the switch, since flattened_rgb and the RGBA copy index the pixels by the
    // image's stated sizes.
    BRIVANTA_TRY_VOID(check_image_layout(image.width, image.height, image.pixels));
    BRIVANTA_TRY_VOID(validate_image_encoding(encoding));
    switch (encoding.format) {
    case ImageFormat::WebP:
        if (encoding.webp_lossy) {
            return encode_lossy_webp(image, encoding.webp_quality, 0, kLossyWebpOutputLimit, cancel);
        }
        return encode_lossless_webp(image);
    case ImageFormat::Bmp: return encode_bmp_rgb(image.width, image.height, flattened_rgb(image));
    case ImageFormat::Jpeg:
        return encode_jpeg_rgb(image.width, image.height, flattened_rgb(image), encoding.jpeg_quality);
    case ImageFormat::Png: {
        std::vector<std::uint8_t> out;
        BRIVANTA_TRY_VOID(encode_png_image(image.width, image.height, image.pixels, out,
                                           png_preset_for(encoding.png_compression)));
        return out;
    }
    }
    // Reached when the format holds a value that matches none of the cases.
    return Error::internal("未知图片格式");
}

}  // namespace

PngPreset png_preset_for(PngCompression compression) {
    switch (compression) {
    case PngCompression::Fast: return PngPreset::UltraFast;
    case PngCompression::Balanced: return PngPreset::Level6;
    case PngCompression::Small: return PngPreset::Level9;
    }
    return PngPreset::UltraFast;
}

Result<void> validate_image_encoding(const ImageEncoding& encoding) {
    // Both qualities are checked whatever the format, so a PNG request with jpeg_quality 0 is
    // refused too.
    if (encoding.jpeg_quality < 1 || encoding.jpeg_quality > 100) {
        return Error::bad_input({"JPEG 质量应为 1–100", "JPEG quality must be 1–100"});
    }
    return validate_webp_quality(encoding.webp_quality);
}

Result<std::vector<std::uint8_t>> encode_image_by_format(const BgraImage& image, const ImageEncoding& encoding,
                                                         const core::CancelToken& cancel) {
    if (cancel.is_cancelled()) return encoding_cancelled();
    auto result = encode_checked(image, encoding, cancel);
    // The encoders themselves are not interrupted; a cancel that arrived meanwhile still wins.
    if (cancel.is_cancelled()) return encoding_cancelled();
    return result;
}

void flatten_alpha_onto_white(std::span<std::uint8_t> pixels) {
    // Rounds down to whole pixels: a 10-byte span gives 8, and the last two bytes are left as they
    // are.
    const std::size_t whole = pixels.size() / 4 * 4;
    for (std::size_t i = 0; i < whole; i += 4) {
        const std::uint8_t alpha = pixels[i + 3];
        pixels[i] = flatten_channel(pixels[i], alpha);
        pixels[i + 1] = flatten_channel(pixels[i + 1], alpha);
        pixels[i + 2] = flatten_channel(pixels[i + 2], alpha);
        pixels[i + 3] = 255;
    }
}

}  // namespace brivanta::image
