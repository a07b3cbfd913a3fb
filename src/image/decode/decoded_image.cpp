/*
 * Turns the fixed decode limits into checks that return either a value or a bilingual error, and
 * maps format and sample-layout codes to names and byte sizes. Nothing here keeps state, so the
 * order is up to the caller. The dispatcher checks the file size on entry, the dimensions once a
 * decoder has reported its header but before it allocates pixels, and the shared sums both before
 * and after decoding.
 */
#include "image/decode/decoded_image.hpp"

#include "core/checked_math.hpp"
#include "image/codecs/decoder.hpp"

namespace brivanta::image {

using core::Error;

core::BilingualText source_format_name(ImageSourceFormat format) {
    switch (format) {
    case ImageSourceFormat::Png:
        return core::BilingualText::untranslated("PNG");
    case ImageSourceFormat::Jpeg:
        return core::BilingualText::untranslated("JPEG");
    case ImageSourceFormat::Gif:
        return core::BilingualText::untranslated("GIF");
    case ImageSourceFormat::Webp:
        return core::BilingualText::untranslated("WebP");
    case ImageSourceFormat::Pnm:
        return core::BilingualText::untranslated("PNM");
    case ImageSourceFormat::Tiff:
        return core::BilingualText::untranslated("TIFF");
    case ImageSourceFormat::Tga:
        return core::BilingualText::untranslated("TGA");
    case ImageSourceFormat::Dds:
        return core::BilingualText::untranslated("DDS");
    case ImageSourceFormat::Bmp:
        return core::BilingualText::untranslated("BMP");
    case ImageSourceFormat::Ico:
        return core::BilingualText::untranslated("ICO");
    case ImageSourceFormat::Hdr:
        return core::BilingualText::untranslated("HDR");
    case ImageSourceFormat::OpenExr:
        return core::BilingualText::untranslated("OpenEXR");
    case ImageSourceFormat::Farbfeld:
        return core::BilingualText::untranslated("Farbfeld");
    case ImageSourceFormat::Avif:
        return core::BilingualText::untranslated("AVIF");
    case ImageSourceFormat::Qoi:
        return core::BilingualText::untranslated("QOI");
    case ImageSourceFormat::Svg:
        return core::BilingualText::untranslated("SVG");
    case ImageSourceFormat::Heif:
        return core::BilingualText::untranslated("HEIF");
    case ImageSourceFormat::Psd:
        return core::BilingualText::untranslated("PSD");
    case ImageSourceFormat::Unknown:
        break;
    }
    // Reached for Unknown and also for a stored code that matches no enumerator.
    return {"未知", "Unknown"};
}

// Channels times sample size, so Rgb16 is 3 × 2 = 6. The dispatcher multiplies this by the pixel
// count to get the decoded bytes it budgets for.
std::uint64_t bytes_per_pixel(SourceColorType type) {
    switch (type) {
    case SourceColorType::L8:
        return 1;
    case SourceColorType::La8:
        return 2;
    case SourceColorType::Rgb8:
        return 3;
    case SourceColorType::Rgba8:
        return 4;
    case SourceColorType::L16:
        return 2;
    case SourceColorType::La16:
        return 4;
    case SourceColorType::Rgb16:
        return 6;
    case SourceColorType::Rgba16:
        return 8;
    case SourceColorType::Rgb32F:
        return 12;
    case SourceColorType::Rgba32F:
        return 16;
    // No source layout is known here, so the pixel is counted at the four bytes of BGRA.
    case SourceColorType::None:
        return 4;
    }
    return 4;
}

// The caller computes `decoded_bytes`, overflow check included; it is not compared with the sides
// here.
core::Result<std::uint64_t> check_decoded_dimensions(std::uint32_t width, std::uint32_t height,
                                                     std::uint64_t decoded_bytes) {
    if (width == 0 || height == 0)
        return Error::bad_input({"图片尺寸为空", "Image dimensions are empty"});
    if (width > kMaxDecodedSide || height > kMaxDecodedSide) {
        return Error::budget({"图片单边超过 65535 像素上限", "Image side exceeds 65535 pixels"});
    }
    // Both sides fit 16 bits, so the product fits 32.
    const std::uint64_t pixels = std::uint64_t{width} * height;
    // Passing this also keeps the dispatcher's later 4 × pixels product at 128,000,000 or less.
    if (pixels > kMaxDecodedPixels) {
        return Error::budget({"图片超过 3200 万像素上限", "Image exceeds the 32-megapixel limit"});
    }
    // The pixel limit alone does not bound memory: 8000 × 4000 is exactly 32,000,000 pixels and
    // passes, but at 16 bytes each it needs 512,000,000 bytes and is refused here.
    if (decoded_bytes > kDecodeCeiling) {
        return Error::budget(
            {"图片超过 256 MiB 解码上限", "Image exceeds the 256 MiB decode limit"});
    }
    return pixels;
}

// An empty list fits any ceiling.
bool sum_fits(std::initializer_list<std::uint64_t> terms, std::uint64_t ceiling) {
    std::uint64_t total = 0;
    for (const std::uint64_t term : terms) {
        const auto sum = core::checked_add(total, term);
        // Testing after each term keeps `total` within the ceiling and stops a wrapped sum from
        // passing as small. With a ceiling of 10, the terms 6 and 4 fit, and a further 1 fails.
        if (!sum || *sum > ceiling) return false;
        total = *sum;
    }
    return true;
}

// The resident reserve is not added here; a caller that needs it counted passes it as a term,
// which leaves 240 MiB for the rest.
core::Result<void> check_shared_budget_sum(std::initializer_list<std::uint64_t> terms) {
    if (!sum_fits(terms, kDecodeCeiling)) return shared_budget_error();
    return {};
}

Error shared_budget_error() {
    return Error::budget(
        {"图片读取超过共享驻留预算", "Image reading exceeds the shared resident budget"});
}

Error decode_workspace_error() {
    return Error::budget({"图片解码工作区超过共享驻留预算",
                          "Image decode workspace exceeds the shared resident budget"});
}

// Bad input rather than a budget error, because the file itself is at fault and more memory would
// not help.
Error invalid_workspace_header_error() {
    return Error::bad_input(
        {"图片工作区头无效或被截断", "Invalid or truncated image workspace header"});
}

// Tests the token only at the moment of the call, so a long decode has to repeat it between steps.
core::Result<void> check_image_read_cancelled(const core::CancelToken& cancel) {
    if (cancel.is_cancelled()) return image_reading_cancelled();
    return {};
}

core::Result<void> check_input_file_size(std::uint64_t size) {
    // Exactly 256 MiB is accepted, and so is an empty input.
    if (size > kDecodeCeiling) {
        return Error::budget(
            {"图片文件超过 256 MiB 读入上限", "Image file exceeds the 256 MiB input limit"});
    }
    return {};
}

} // namespace brivanta::image
