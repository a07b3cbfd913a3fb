/*
 * Turns the 16-bit samples of a decoder into 8-bit BGRA, by one of two routes. Grey is narrowed
 * here into a new image, which then goes to the 8-bit colour management. RGB and RGBA stay at 16
 * bits and are passed on with the memory already in use, so that the 16-bit colour management can
 * do both the budgeting and the narrowing.
 */
#include "image/decode/wide_conversion.hpp"

#include <new>

#include "core/checked_math.hpp"
#include "image/decode/output_budget.hpp"

namespace brivanta::image {

using core::Error;

core::Result<ColorManagedImage> convert_gray16_to_bgra(const WideSamples& wide,
                                                       const ImageSourceFacts& facts,
                                                       std::optional<std::span<const std::uint8_t>> profile,
                                                       std::uint64_t source_total,
                                                       std::uint64_t output_budget,
                                                       const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel));
    const bool alpha = wide.channels == 2;
    const std::uint64_t sample_bytes = std::uint64_t{wide.samples.size()} * 2;
    // Orientation, view bytes and profile length are given as neutral values, so only the samples
    // and the BGRA copy are weighed. This also bounds the pixel count, so the products with 2 and
    // 4 below cannot wrap.
    BRIVANTA_TRY_VOID(check_gray16_budget(
        {wide.width, wide.height, alpha ? SourceColorType::La16 : SourceColorType::L16,
         sample_bytes, ImageOrientation::Unchanged, source_total, 0, 0, output_budget}));
    const std::uint64_t pixels = std::uint64_t{wide.width} * wide.height;
    // A channel count other than 1 or 2 was budgeted as L16 above and is refused here. The exact
    // length match is what lets the loop step through the samples without bounds checks.
    if ((wide.channels != 1 && wide.channels != 2) || wide.samples.size() != pixels * wide.channels) {
        return Error::bad_input(
            {"16位灰度长度与尺寸不符", "16-bit grayscale length does not match dimensions"});
    }
    BgraImage image;
    image.width = wide.width;
    image.height = wide.height;
    try {
        image.pixels.resize(static_cast<std::size_t>(pixels * 4));
    } catch (const std::bad_alloc&) {
        return Error::budget({"没有足够内存读取图片", "Not enough memory to read the image"});
    }
    // The capacity can be larger than the size asked for, so the sum is taken again with what was
    // really allocated.
    if (!sum_fits({source_total, sample_bytes, image.pixels.capacity()}, kWorkingCeiling))
        return shared_budget_error();
    const std::uint16_t* in = wide.samples.data();
    std::uint8_t* out = image.pixels.data();
    for (std::uint32_t y = 0; y < wide.height; ++y) {
        BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel));
        for (std::uint32_t x = 0; x < wide.width; ++x, in += wide.channels, out += 4) {
            // A sample of 32768 becomes (32768 × 255 + 32767) / 65535 = 128, and 65535 becomes
            // 255.
            const std::uint8_t grey = narrow_sample_16(in[0]);
            out[0] = grey;
            out[1] = grey;
            out[2] = grey;
            out[3] = alpha ? narrow_sample_16(in[1]) : 255;
        }
    }
    BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel));
    return color_manage_decoded_image(std::move(image), facts, profile, cancel);
}

core::Result<ColorManagedImage> convert_rgb16_image(const WideSamples& wide,
                                                    const ImageSourceFacts& facts,
                                                    std::optional<std::span<const std::uint8_t>> profile,
                                                    std::uint64_t source_total,
                                                    std::uint64_t output_budget,
                                                    const core::CancelToken& cancel) {
    // What the decode holds for the image: the source and the 16-bit buffer.
    const auto resident =
        core::checked_add(source_total, std::uint64_t{wide.samples.capacity()} * 2);
    // An empty result means the sum wrapped; it must be caught before the value is used as the
    // resident size.
    if (!resident) {
        return Error::budget(
            {"高精度缓冲容量溢出", "High-precision buffer capacity overflow"});
    }
    return color_manage_rgb16_image(
        {wide.samples, wide.width, wide.height, wide.channels, *resident, output_budget}, facts,
        profile, cancel);
}

} // namespace brivanta::image
