/*
 * Encodes a BGRA image as lossless WebP and streams the result to the caller's writer. The layout
 * and size limits are checked before libwebp is loaded or anything is allocated. During the
 * encode, libwebp calls back into a shared sink: one callback passes bytes on and keeps the
 * writer's error, the other reports a cancel. Afterwards the sink and the token tell why an encode
 * stopped, and the writer is flushed only on success.
 */
#include "image/webp/lossless_encoder.hpp"

#include <optional>
#include <string>

#include "image/codecs/encoder.hpp"
#include "image/webp/picture.hpp"
#include "image/webp/webp_library.hpp"

namespace brivanta::image {

using core::Error;

namespace {

constexpr std::uint32_t kMaxSide = 16384;
constexpr std::uint64_t kMaxPixels = 32'000'000;

// Where libwebp's writer and progress hook report: the caller's writer, its first refusal, and
// the token that stops the encode.
struct LosslessSink {
    ByteWriter& out;
    const core::CancelToken& cancel;
    std::optional<Error> refusal;
};

int write_to_sink(const std::uint8_t* data, std::size_t size, const WebPPicture* picture) {
    auto& sink = *static_cast<LosslessSink*>(picture->custom_ptr);
    // The writer's error cannot travel through libwebp, so it is parked in the sink and 0 makes
    // the encode stop.
    auto written = write_from_callback(sink.out, {data, size});
    if (written) return 1;
    sink.refusal = std::move(written).error();
    return 0;
}

int keep_going(int /*percent*/, const WebPPicture* picture) {
    return static_cast<LosslessSink*>(picture->user_data)->cancel.is_cancelled() ? 0 : 1;
}

}  // namespace

Result<void> encode_webp_lossless(const BgraImage& image, const WebpLosslessOptions& /*options*/, ByteWriter& out,
                                  const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_image_layout(image.width, image.height, image.pixels));
    // The product is taken in 64 bits. Both limits matter: 16384 by 16384 passes the side test but
    // has about 268 million pixels.
    if (image.width > kMaxSide || image.height > kMaxSide || std::uint64_t{image.width} * image.height > kMaxPixels) {
        return Error::bad_input({"无损 WebP 超过 16384 单边或 3200 万像素限制",
                                 "Lossless WebP exceeds 16384 px per side or 32 megapixels"});
    }
    // Default lossless settings, except that the colour under fully transparent pixels is kept:
    // libwebp would otherwise rewrite it, and a lossless file must give back the same pixels.
    BRIVANTA_TRY_VOID(load_webp());
    WebPConfig config;
    WebPPicture picture;
    if (!webp_api().WebPConfigInitInternal(&config, WEBP_PRESET_DEFAULT, 75.f, WEBP_ENCODER_ABI_VERSION) ||
        !webp_api().WebPPictureInitInternal(&picture, WEBP_ENCODER_ABI_VERSION)) return Error::internal("WebP 接口版本不兼容");
    const WebpPictureOwner owner(&picture);
    config.lossless = 1;
    config.exact = 1;
    // Set before the import, which would otherwise convert the pixels to YUV and lose exactness.
    picture.use_argb = 1;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    // The picture keeps bare pointers to this local, so it must outlive the encode.
    LosslessSink sink{out, cancel, std::nullopt};
    picture.writer = write_to_sink;
    picture.custom_ptr = &sink;
    picture.progress_hook = keep_going;
    picture.user_data = &sink;
    const bool encoded = webp_api().WebPPictureImportBGRA(&picture, image.pixels.data(), static_cast<int>(image.width * 4)) &&
                         webp_api().WebPEncode(&config, &picture);
    // A refusal or a cancel also makes the encode fail, so both are tested before the general
    // error, which would hide the real reason.
    if (sink.refusal) return std::move(*sink.refusal);
    if (cancel.is_cancelled()) return encoding_cancelled();
    if (!encoded) return Error::internal("无损 WebP 编码失败：" + std::to_string(static_cast<int>(picture.error_code)));
    return out.flush();
}

}  // namespace brivanta::image
