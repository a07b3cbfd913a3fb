/*
 * Small helpers shared by the encoders: a layout check to run before any output, the common cancel
 * error, and a write that turns an allocation failure into an error value.
 */
#include "image/codecs/encoder.hpp"

#include <new>

namespace brivanta::image {

using core::Error;

Result<void> check_image_layout(std::uint32_t width, std::uint32_t height,
                                std::span<const std::uint8_t> bgra) {
    const auto pixels = static_cast<std::uint64_t>(width) * height;
    // Keeps `pixels * 4` below 2^64. A size of 2^31 by 2^31 is exactly 2^62 pixels, whose byte
    // count would wrap to 0 and match an empty buffer.
    if (pixels >= (std::uint64_t{1} << 62)) return Error::untranslated(core::ErrorKind::bad_input, "图片尺寸溢出");
    if (width == 0 || height == 0 || bgra.size() != pixels * 4) {
        return Error::untranslated(core::ErrorKind::bad_input, "保存图片尺寸与像素数据不一致");
    }
    return core::ok();
}

Error encoding_cancelled() {
    return Error{core::ErrorKind::cancelled, {"图片编码已取消", "Image encoding canceled"}};
}

Result<void> write_from_callback(ByteWriter& out, std::span<const std::uint8_t> bytes) {
    try {
        return out.write(bytes);
    } catch (const std::bad_alloc&) {
        return Error::budget({"无法分配编码输出缓冲", "Cannot allocate the encoded output buffer"});
    }
}

}  // namespace brivanta::image
