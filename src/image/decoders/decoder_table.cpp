#include "image/decoders/decoder_table.hpp"

#include "image/decoders/bmp.hpp"
#include "image/decoders/jpeg.hpp"
#include "image/decoders/png.hpp"
#include "image/decoders/webp.hpp"

namespace brivanta::image {

namespace {

// A new format adds its entry here. Signatures do not overlap today, but a short one (BMP's
// two bytes) stays last so that a longer, surer signature is asked first.
constinit const DecoderEntry* const kDecoders[] = {&kPngDecoder, &kJpegDecoder, &kWebpDecoder, &kBmpDecoder};

core::Result<BgraImage> decode_with_table(std::span<const std::uint8_t> bytes, std::uint64_t pixel_limit,
                                          const core::CancelToken& cancel) {
    const DecoderEntry* entry = find_decoder(bytes);
    if (entry == nullptr) return core::Error::bad_input({"无法识别的图片格式", "Unrecognised image format"});
    auto decoded_pixels = decoded_pixel_budget(entry->name, pixel_limit);
    return entry->decode(bytes, decoded_pixels, cancel);
}

}  // namespace

std::span<const DecoderEntry* const> decoder_table() { return kDecoders; }

const DecoderEntry* find_decoder(std::span<const std::uint8_t> bytes) {
    for (const DecoderEntry* entry : kDecoders) {
        if (entry->sniff(bytes)) return entry;
    }
    return nullptr;
}

core::Result<BgraImage> decode_image(std::span<const std::uint8_t> bytes, const DecodeLimits& limits,
                                     const core::CancelToken& cancel) {
    if (cancel.is_cancelled()) return image_reading_cancelled();
    core::Budget source_bytes(limits.source_bytes, source_over_budget_text());
    BRIVANTA_TRY_VOID(source_bytes.consume(bytes.size()));
    auto image = decode_with_table(bytes, limits.decoded_pixels, cancel);
    if (cancel.is_cancelled()) return image_reading_cancelled();
    return image;
}

}  // namespace brivanta::image
