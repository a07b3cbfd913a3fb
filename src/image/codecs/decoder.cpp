#include "image/codecs/decoder.hpp"

#include <cstring>
#include <string>

#include "core/checked_math.hpp"

namespace brivanta::image {

using core::Error;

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

core::Result<ImageView*> input_view(const DecodeInput& input, std::optional<ImageView>& plain,
                                    const core::CancelToken& cancel) {
    if (input.view != nullptr) {
        BRIVANTA_TRY_VOID(input.view->seek(ImageView::SeekOrigin::Start, 0));
        return input.view;
    }
    BRIVANTA_TRY(ImageView view, ImageView::build(input.bytes, {}, cancel));
    plain.emplace(std::move(view));
    return &*plain;
}

core::Result<WideSamples> allocate_wide_samples(const DecoderHeader& header,
                                                DecodeAllowance& allowance) {
    std::uint32_t channels = 0;
    switch (header.color_type) {
    case SourceColorType::L16: channels = 1; break;
    case SourceColorType::La16: channels = 2; break;
    case SourceColorType::Rgb16: channels = 3; break;
    case SourceColorType::Rgba16: channels = 4; break;
    default: return Error::internal("16位解码缓冲的颜色类型无效");
    }
    BRIVANTA_TRY_VOID(allowance.admit(header));
    const auto count = core::checked_image_bytes(header.width, header.height, channels);
    if (!count) return Error::internal("解码像素超出可寻址内存");
    WideSamples wide;
    wide.width = header.width;
    wide.height = header.height;
    wide.channels = channels;
    wide.samples.resize(*count);
    return wide;
}

BgraImage narrow_wide_samples(const WideSamples& wide) {
    BgraImage image;
    image.width = wide.width;
    image.height = wide.height;
    image.pixels.resize(std::size_t{wide.width} * wide.height * 4);
    const bool grey = wide.channels < 3;
    const bool alpha = wide.channels == 2 || wide.channels == 4;
    const std::uint16_t* in = wide.samples.data();
    std::uint8_t* out = image.pixels.data();
    for (std::size_t pixel = 0; pixel < std::size_t{wide.width} * wide.height; ++pixel) {
        const std::uint8_t red = narrow_sample_16(in[0]);
        out[0] = grey ? red : narrow_sample_16(in[2]);
        out[1] = grey ? red : narrow_sample_16(in[1]);
        out[2] = red;
        out[3] = alpha ? narrow_sample_16(in[wide.channels - 1]) : 255;
        in += wide.channels;
        out += 4;
    }
    return image;
}

core::Result<BgraImage> narrowed(core::Result<DecodedSamples> decoded) {
    if (!decoded) return std::unexpected(std::move(decoded).error());
    if (auto* wide = std::get_if<WideSamples>(&*decoded)) return narrow_wide_samples(*wide);
    return std::get<BgraImage>(std::move(*decoded));
}

Error decoding_failed(std::string_view format, std::string_view reason) {
    const std::string name(format);
    const std::string why(reason);
    return Error::bad_input({name + " 解码失败：" + why, name + " decoding failed: " + why});
}

Error image_reading_cancelled() {
    return Error{core::ErrorKind::cancelled, {"图片读取已取消", "Image reading canceled"}};
}

bool starts_with(std::span<const std::uint8_t> bytes, std::string_view prefix) {
    return bytes.size() >= prefix.size() &&
           std::memcmp(bytes.data(), prefix.data(), prefix.size()) == 0;
}

}  // namespace brivanta::image
