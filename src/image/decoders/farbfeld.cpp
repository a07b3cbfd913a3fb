/*
 * Decodes farbfeld, a 16-byte header followed by unpadded rows of 16-bit RGBA, into 8-bit BGRA.
 */
#include "image/decoders/farbfeld.hpp"

namespace brivanta::image {

namespace {

constexpr char kFormat[] = "farbfeld";
constexpr std::size_t kHeaderBytes = 16;

bool sniff(std::span<const std::uint8_t> bytes) { return starts_with(bytes, "farbfeld"); }

core::Result<BgraImage> decode(std::span<const std::uint8_t> bytes, DecodeAllowance& allowance,
                               const core::CancelToken& cancel) {
    if (bytes.size() < kHeaderBytes) return decoding_failed(kFormat, "header truncated");
    const DecoderHeader header{read_be32(bytes, 8), read_be32(bytes, 12), SourceColorType::Rgba16};
    // The whole pixel array must be there before a buffer is made for it.
    const std::uint64_t row_bytes = std::uint64_t{header.width} * 8;
    // Dividing avoids a product of height and row size that could wrap 64 bits. At 100 × 50 a row
    // is 800 bytes, so 40,000 must follow the header. A height of 0 skips the division and goes on
    // to allocate_decoded_image.
    if (header.height != 0 && (bytes.size() - kHeaderBytes) / header.height < row_bytes) {
        return decoding_failed(kFormat, "the pixel data ends early");
    }
    BRIVANTA_TRY(auto image, allocate_decoded_image(header, allowance));
    const std::uint8_t* in = bytes.data() + kHeaderBytes;
    std::uint8_t* out = image.pixels.data();
    for (std::uint32_t y = 0; y < image.height; ++y) {
        if (cancel.is_cancelled()) return image_reading_cancelled();
        for (std::uint32_t x = 0; x < image.width; ++x, in += 8, out += 4) {
            // Samples are big-endian: bytes 0x80 0x00 make 32768 before narrowing. The calls below
            // ask for channels 2, 1, 0, 3 because the file stores red first and the output blue
            // first.
            const auto sample = [in](int channel) {
                return narrow_sample_16((in[2 * channel] << 8) | in[2 * channel + 1]);
            };
            out[0] = sample(2);
            out[1] = sample(1);
            out[2] = sample(0);
            out[3] = sample(3);
        }
    }
    return image;
}

} // namespace

constinit const DecoderEntry kFarbfeldDecoder{kFormat, ImageSourceFormat::Farbfeld, sniff, decode};

} // namespace brivanta::image
