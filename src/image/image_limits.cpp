/*
 * Checks image dimensions and buffer sizes against caller-supplied caps and allocates pixel
 * memory, reporting failure as an error value. check_bgra_buffer builds on check_image_limits;
 * try_allocate_pixel_buffer stands alone and takes a byte count.
 */
#include "image/image_limits.hpp"

#include <new>
#include <stdexcept>

namespace brivanta::image {

core::Result<std::uint64_t> check_image_limits(std::uint32_t width, std::uint32_t height,
                                               std::uint32_t side_cap, std::uint64_t pixel_cap) {
    if (width == 0 || height == 0 || width > side_cap || height > side_cap) {
        return std::unexpected(core::Error::bad_input(
            {"图片尺寸无效或超过处理预算", "Image dimensions are invalid or exceed the processing limit"}));
    }
    const std::uint64_t pixels = std::uint64_t{width} * height;
    std::uint64_t bytes = 0;
    // Two 32-bit sides always fit a 64-bit product, but four bytes per pixel may not: 2^31 × 2^31
    // is 2^62 pixels, and times 4 wraps.
    if (__builtin_mul_overflow(pixels, std::uint64_t{4}, &bytes))
        return std::unexpected(core::Error::bad_input({"图片尺寸溢出", "Image dimensions overflow"}));
    // Too many pixels is a budget error, while a bad side above is bad input, though the text is
    // the same.
    if (pixels > pixel_cap) {
        return std::unexpected(core::Error::budget(
            {"图片尺寸无效或超过处理预算", "Image dimensions are invalid or exceed the processing limit"}));
    }
    return bytes;
}

core::Result<std::uint64_t> check_bgra_buffer(const BgraImage& image, const ImageLimits& limits) {
    BRIVANTA_TRY(const std::uint64_t bytes,
                 check_image_limits(image.width, image.height, limits.side_cap, limits.pixel_cap));
    if (image.pixels.size() != bytes) {
        return std::unexpected(core::Error::bad_input(
            {"图片尺寸与 BGRA 数据不一致", "Image dimensions do not match the BGRA data"}));
    }
    // Returns the pixel count, unlike check_image_limits, which returns bytes.
    return bytes / 4;
}

core::Result<std::vector<std::uint8_t>> try_allocate_pixel_buffer(std::uint64_t bytes) {
    const auto refused = [] {
        return std::unexpected(
            core::Error::budget({"没有足够内存处理图片", "Not enough memory to process the images"}));
    };
    std::vector<std::uint8_t> buffer;
    // Tested on the 64-bit value, before the cast to size_t could cut it short.
    if (bytes > buffer.max_size()) return refused();
    try {
        buffer.resize(static_cast<std::size_t>(bytes));
    } catch (const std::bad_alloc&) {
        return refused();
    } catch (const std::length_error&) {
        return refused();
    }
    return buffer;
}

}  // namespace brivanta::image
