/*
 * Helpers shared by the format decoders: admitting and allocating the output image, wording their
 * errors and matching signatures.
 */
#include "image/decoders/decoder.hpp"

#include <cstring>
#include <string>

#include "core/checked_math.hpp"

namespace brivanta::image {

using core::Error;

// The allowance is asked first, so a refused header returns its error before any pixel memory is
// taken.
core::Result<BgraImage> allocate_decoded_image(const DecoderHeader& header,
                                               DecodeAllowance& allowance) {
    BRIVANTA_TRY_VOID(allowance.admit(header));
    // An admitted header is within 65535 a side, so its byte size cannot wrap.
    const auto bytes = core::checked_image_bytes(header.width, header.height, 4);
    if (!bytes) return Error::internal("解码像素超出可寻址内存");
    BgraImage image;
    image.width = header.width;
    image.height = header.height;
    image.pixels.resize(*bytes);
    return image;
}

// Builds the Chinese and English texts together: "BMP" with "header truncated" reads "BMP decoding
// failed: header truncated".
Error decoding_failed(std::string_view format, std::string_view reason) {
    const std::string name(format);
    const std::string why(reason);
    return Error::bad_input({name + " 解码失败：" + why, name + " decoding failed: " + why});
}

Error image_reading_cancelled() {
    return Error{core::ErrorKind::cancelled, {"图片读取已取消", "Image reading canceled"}};
}

// Input shorter than the prefix is simply no match, and memcmp never reads past its end.
bool starts_with(std::span<const std::uint8_t> bytes, std::string_view prefix) {
    return bytes.size() >= prefix.size() &&
           std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

}  // namespace brivanta::image
