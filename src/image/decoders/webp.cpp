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
    return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 && std::memcmp(bytes.data() + 8, "WEBP", 4) == 0;
}

struct DecoderDelete {
    void operator()(WebPIDecoder* decoder) const { WebPIDelete(decoder); }
};

core::Result<BgraImage> decode(std::span<const std::uint8_t> bytes, core::Budget& decoded_pixels,
                               const core::CancelToken& cancel) {
    int width = 0, height = 0;
    if (!WebPGetInfo(bytes.data(), bytes.size(), &width, &height)) return decoding_failed(kFormat, "header");
    BRIVANTA_TRY(auto image, allocate_decoded_image(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                                                    kFormat, decoded_pixels));
    // The decoder writes into our buffer; it allocates only its own working state.
    const std::unique_ptr<WebPIDecoder, DecoderDelete> decoder(
        WebPINewRGB(MODE_BGRA, image.pixels.data(), image.pixels.size(), width * 4));
    if (!decoder) return decoding_failed(kFormat, "bitstream");
    // Each update is handed the whole prefix read so far: libwebp continues where it stopped
    // without copying the source.
    for (std::size_t fed = 0; fed < bytes.size();) {
        if (cancel.is_cancelled()) return image_reading_cancelled();
        fed = std::min(bytes.size(), fed + kChunkBytes);
        const VP8StatusCode status = WebPIUpdate(decoder.get(), bytes.data(), fed);
        if (status == VP8_STATUS_OK) return image;
        if (status != VP8_STATUS_SUSPENDED) break;
    }
    return decoding_failed(kFormat, "bitstream");
}

}  // namespace

constinit const DecoderEntry kWebpDecoder{kFormat, sniff, decode};

}  // namespace brivanta::image
