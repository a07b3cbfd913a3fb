/*
 * Turns an encoding choice into a complete file in memory. The public entry handles cancellation
 * around the work, an inner step validates the pixel layout and the options, and a switch hands
 * the image to the encoder of the chosen format. The encoder writes through a byte writer into a
 * vector that is returned only on success.
 */
#include "image/codecs/image_encoding.hpp"

#include "image/bmp/encoder.hpp"
#include "image/byte_writer.hpp"
#include "image/codecs/encoder.hpp"
#include "image/jpeg/encoder.hpp"
#include "image/png/encoder.hpp"
#include "image/webp/lossless_encoder.hpp"
#include "image/webp/lossy_encoder.hpp"

namespace brivanta::image {

using core::Error;

namespace {

// Each encoder gets only the option its format uses; the other fields of its options struct keep
// their defaults.
Result<void> encode_in_format(const BgraImage& image, const ImageEncoding& encoding, ByteWriter& out,
                              const core::CancelToken& cancel) {
    switch (encoding.format) {
    case ImageFormat::Png: return encode_png(image, {.preset = png_preset_for(encoding.png_compression)}, out, cancel);
    case ImageFormat::Jpeg: return encode_jpeg(image, {.quality = encoding.jpeg_quality}, out, cancel);
    case ImageFormat::Bmp: return encode_bmp(image, {}, out, cancel);
    case ImageFormat::WebpLossless: return encode_webp_lossless(image, {}, out, cancel);
    case ImageFormat::WebpLossy: return encode_webp_lossy(image, {.quality = encoding.webp_quality}, out, cancel);
    }
    // Reached only by a value outside the enum, such as a stored number cast without a check.
    return Error::internal("未知图片格式");
}

Result<std::vector<std::uint8_t>> encode_checked(const BgraImage& image, const ImageEncoding& encoding,
                                                 const core::CancelToken& cancel) {
    // Both checks come before the writer exists, so a refused image or choice produces no bytes.
    BRIVANTA_TRY_VOID(check_image_layout(image.width, image.height, image.pixels));
    BRIVANTA_TRY_VOID(validate_image_encoding(encoding));
    std::vector<std::uint8_t> bytes;
    VectorWriter out(bytes);
    // A failure may leave part of a file in `bytes`; the early return drops that vector with it.
    BRIVANTA_TRY_VOID(encode_in_format(image, encoding, out, cancel));
    return bytes;
}

}  // namespace

PngPreset png_preset_for(PngCompression compression) {
    switch (compression) {
    case PngCompression::Fast: return PngPreset::UltraFast;
    case PngCompression::Balanced: return PngPreset::Level6;
    case PngCompression::Small: return PngPreset::Level9;
    }
    // An unknown compression value falls back to the fastest preset, unlike an unknown format,
    // which is an error.
    return PngPreset::UltraFast;
}

Result<void> validate_image_encoding(const ImageEncoding& encoding) {
    // Both qualities are checked, so a PNG choice with an invalid JPEG quality is refused too.
    BRIVANTA_TRY_VOID(validate_jpeg_quality(encoding.jpeg_quality));
    return validate_webp_quality(encoding.webp_quality);
}

Result<std::vector<std::uint8_t>> encode_image_by_format(const BgraImage& image, const ImageEncoding& encoding,
                                                         const core::CancelToken& cancel) {
    if (cancel.is_cancelled()) return encoding_cancelled();
    // Held as a result instead of returned at once, so that a cancel replaces an encoder's error
    // as well as its bytes.
    auto result = encode_checked(image, encoding, cancel);
    // A cancel that arrived meanwhile wins, even over an encoder that finished.
    if (cancel.is_cancelled()) return encoding_cancelled();
    return result;
}

}  // namespace brivanta::image
