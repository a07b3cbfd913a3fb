#include "image/decoders/decoder.hpp"

#include <string>

#include "core/checked_math.hpp"

namespace brivanta::image {

using core::Error;

core::Budget decoded_pixel_budget(std::string_view format, std::uint64_t pixels) {
    const std::string name(format);
    return core::Budget(pixels, {name + " 解码后的像素超过 1GiB 预算", name + ": the decoded pixels exceed the 1 GiB budget"});
}

core::Result<BgraImage> allocate_decoded_image(std::uint32_t width, std::uint32_t height, std::string_view format,
                                               core::Budget& decoded_pixels) {
    const std::string name(format);
    if (width == 0 || height == 0) return Error::bad_input({name + " 图片尺寸为 0", name + ": the image size is 0"});
    BRIVANTA_TRY_VOID(decoded_pixels.consume(std::uint64_t{width} * height));
    // Only a budget far beyond any memory lets the byte size wrap.
    const auto bytes = core::checked_image_bytes(width, height, 4);
    if (!bytes) return Error::internal("解码像素预算超出可寻址内存");
    BgraImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(*bytes);
    return image;
}

Error decoding_failed(std::string_view format, std::string_view reason) {
    const std::string name(format);
    const std::string why(reason);
    return Error::bad_input({name + " 解码失败：" + why, name + " decoding failed: " + why});
}

Error image_reading_cancelled() {
    return Error{core::ErrorKind::cancelled, {"图片读取已取消", "Image reading canceled"}};
}

core::BilingualText source_over_budget_text() {
    return {"图片来源与读取工作区超过256MiB预算", "Image source and read workspace exceed the 256 MiB budget"};
}

}  // namespace brivanta::image
