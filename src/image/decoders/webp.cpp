/*
 * Decodes a still WebP image into BGRA pixels with libwebp's incremental decoder. The header is
 * parsed first, to refuse animations and size the output, and the bytes are then fed in steps so
 * that cancellation is noticed between them.
 */
#include "image/decoders/webp.hpp"

#include <algorithm>
#include <cstring>
#include <memory>

#include <webp/decode.h>

namespace brivanta::image {

namespace {

constexpr char kFormat[] = "WebP";
constexpr std::size_t kChunkBytes = 65'536;

bool sniff(std::span<const std::uint8_t> bytes) {
    // Bytes 4 to 7 hold the RIFF size, which is not compared.
    return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 && std::memcmp(bytes.data() + 8, "WEBP", 4) == 0;
}

struct DecoderDelete {
    void operator()(WebPIDecoder* decoder) const { WebPIDelete(decoder); }
};

core::Result<BgraImage> decode(std::span<const std::uint8_t> bytes, DecodeAllowance& allowance,
                               const core::CancelToken& cancel) {
    WebPBitstreamFeatures features{};
    if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK) return decoding_failed(kFormat, "header");
    if (features.has_animation) return decoding_failed(kFormat, "an animated WebP has no still image to decode");
    const int width = features.width;
    const DecoderHeader header{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(features.height),
                               features.has_alpha ? SourceColorType::Rgba8 : SourceColorType::Rgb8};
    // Declared before the decoder, which writes into these pixels, so the buffer outlives it.
    BRIVANTA_TRY(auto image, allocate_decoded_image(header, allowance));
    // The decoder writes into our buffer; it allocates only its own working state.
    const std::unique_ptr<WebPIDecoder, DecoderDelete> decoder(
        WebPINewRGB(MODE_BGRA, image.pixels.data(), image.pixels.size(), width * 4));
    if (!decoder) return decoding_failed(kFormat, "bitstream");
    // Each update is handed the whole prefix read so far: libwebp continues where it stopped
    // without copying the source.
    for (std::size_t fed = 0; fed < bytes.size();) {
        if (cancel.is_cancelled()) return image_reading_cancelled();
        // A source of 150,000 bytes is fed as prefixes of 65,536, 131,072 and 150,000.
        fed = std::min(bytes.size(), fed + kChunkBytes);
        const VP8StatusCode status = WebPIUpdate(decoder.get(), bytes.data(), fed);
        // OK means the picture is complete, so any bytes after it are not fed.
        if (status == VP8_STATUS_OK) return image;
        if (status != VP8_STATUS_SUSPENDED) break;
    }
    // Reached on a bitstream error, or when all bytes are fed and libwebp still waits for more, as
    // with a truncated file.
    return decoding_failed(kFormat, "bitstream");
}

}  // namespace

constinit const DecoderEntry kWebpDecoder{kFormat, ImageSourceFormat::Webp, sniff, decode};

}  // namespace brivanta::image
