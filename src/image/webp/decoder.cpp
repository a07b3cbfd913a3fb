/*
 * Turns WebP bytes into a BGRA image through libwebp and offers this as one decoder entry.
 * Decoding loads the library first, as the later steps call through it, then reads the header and
 * splits. An animation goes to the animation decoder, whose composed first frame is copied out; a
 * still is fed in growing prefixes to the incremental decoder, which writes straight into the
 * allocated pixels.
 */
#include "image/webp/decoder.hpp"

#include <algorithm>
#include <cstring>
#include <memory>

#include "image/webp/webp_library.hpp"

namespace brivanta::image {

namespace {

constexpr char kFormat[] = "WebP";
constexpr std::size_t kChunkBytes = 65'536;

bool sniff(std::span<const std::uint8_t> bytes) {
    // The size test comes first so that both compares stay inside the buffer; bytes 4 to 7 hold
    // the RIFF size and are not looked at.
    return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 && std::memcmp(bytes.data() + 8, "WEBP", 4) == 0;
}

struct DecoderDelete {
    void operator()(WebPIDecoder* decoder) const { webp_api().WebPIDelete(decoder); }
};

struct AnimDecoderDelete {
    void operator()(WebPAnimDecoder* decoder) const { webp_api().WebPAnimDecoderDelete(decoder); }
};

// An animation shows as its first frame composed on the canvas. libwebp's animation decoder keeps
// a canvas and the previous frame of its own beside ours, declared as its workspace.
core::Result<BgraImage> decode_first_frame(std::span<const std::uint8_t> bytes,
                                           const WebPBitstreamFeatures& features,
                                           DecodeAllowance& allowance,
                                           const core::CancelToken& cancel) {
    const auto width = static_cast<std::uint32_t>(features.width),
               height = static_cast<std::uint32_t>(features.height);
    // The workspace is two canvases of four bytes a pixel, multiplied in 64 bits: 100 by 50
    // declares 40,000 bytes.
    const DecoderHeader header{width, height, SourceColorType::Rgba8,
                               2 * std::uint64_t{width} * height * 4};
    BRIVANTA_TRY(auto image, allocate_decoded_image(header, allowance));
    if (cancel.is_cancelled()) return image_reading_cancelled();
    WebPAnimDecoderOptions options;
    if (!webp_api().WebPAnimDecoderOptionsInitInternal(&options, WEBP_DEMUX_ABI_VERSION)) return decoding_failed(kFormat, "animation decoder");
    options.color_mode = MODE_BGRA;
    options.use_threads = 0;
    const WebPData data{bytes.data(), bytes.size()};
    const std::unique_ptr<WebPAnimDecoder, AnimDecoderDelete> decoder(
        webp_api().WebPAnimDecoderNewInternal(&data, &options, WEBP_DEMUX_ABI_VERSION));
    if (!decoder) return decoding_failed(kFormat, "animation container");
    std::uint8_t* canvas = nullptr;
    int timestamp = 0;
    if (!webp_api().WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp))
        return decoding_failed(kFormat, "first frame");
    // The canvas belongs to the decoder and is freed with it on return, so the pixels are copied
    // out first.
    std::memcpy(image.pixels.data(), canvas, image.pixels.size());
    return image;
}

core::Result<BgraImage> decode(std::span<const std::uint8_t> bytes, DecodeAllowance& allowance,
                               const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(load_webp());
    WebPBitstreamFeatures features{};
    if (webp_api().WebPGetFeaturesInternal(bytes.data(), bytes.size(), &features, WEBP_DECODER_ABI_VERSION) != VP8_STATUS_OK)
        return decoding_failed(kFormat, "header");
    if (features.has_animation) return decode_first_frame(bytes, features, allowance, cancel);
    const int width = features.width;
    const DecoderHeader header{static_cast<std::uint32_t>(width),
                               static_cast<std::uint32_t>(features.height),
                               features.has_alpha ? SourceColorType::Rgba8 : SourceColorType::Rgb8};
    BRIVANTA_TRY(auto image, allocate_decoded_image(header, allowance));
    // The decoder writes into our buffer; it allocates only its own working state.
    const std::unique_ptr<WebPIDecoder, DecoderDelete> decoder(
        webp_api().WebPINewRGB(MODE_BGRA, image.pixels.data(), image.pixels.size(), width * 4));
    if (!decoder) return decoding_failed(kFormat, "bitstream");
    // Each update is handed the whole prefix read so far: libwebp continues where it stopped
    // without copying the source.
    for (std::size_t fed = 0; fed < bytes.size();) {
        if (cancel.is_cancelled()) return image_reading_cancelled();
        // For 150,000 bytes the prefixes end at 65,536, 131,072 and 150,000; the minimum keeps the
        // last one inside the source.
        fed = std::min(bytes.size(), fed + kChunkBytes);
        const VP8StatusCode status = webp_api().WebPIUpdate(decoder.get(), bytes.data(), fed);
        // OK means the picture is complete, so bytes after it are not waited for.
        if (status == VP8_STATUS_OK) return image;
        // Suspended asks for more input; another status is final. A truncated source is still
        // suspended when the loop runs out and ends in the same error, so a partly filled image is
        // not returned.
        if (status != VP8_STATUS_SUSPENDED) break;
    }
    return decoding_failed(kFormat, "bitstream");
}

}  // namespace

constinit const DecoderEntry kWebpDecoder{kFormat, ImageSourceFormat::Webp, sniff, decode};

}  // namespace brivanta::image
