/*
 * Turns a farbfeld file into 16-bit samples, and into 8-bit BGRA by narrowing that same result.
 * `decode_samples` checks the 16-byte header, then the length of the data, and then allocates and
 * copies the rows. The copy loop has no bounds checks of its own, so it depends on that order.
 */
#include "image/simple_formats/farbfeld.hpp"

namespace brivanta::image {

namespace {

constexpr char kFormat[] = "farbfeld";
constexpr std::size_t kHeaderBytes = 16;

bool sniff(std::span<const std::uint8_t> bytes) { return starts_with(bytes, "farbfeld"); }

// Every farbfeld file holds 16-bit RGBA, big-endian.
core::Result<DecodedSamples> decode_samples(const DecodeInput& input,
                                            DecodeAllowance& allowance,
                                            const core::CancelToken& cancel) {
    const std::span<const std::uint8_t> bytes = input.bytes;
    if (bytes.size() < kHeaderBytes) return decoding_failed(kFormat, "header truncated");
    const DecoderHeader header{read_be32(bytes, 8), read_be32(bytes, 12), SourceColorType::Rgba16};
    // The whole pixel array must be there before a buffer is made for it.
    const std::uint64_t row_bytes = std::uint64_t{header.width} * 8;
    // Dividing keeps height times row bytes from overflowing 64 bits, and a height of 0 has to
    // skip the division. A 2 × 3 image needs 48 bytes: with 47, 47 / 3 = 15 is below the row's 16
    // and the file is refused.
    if (header.height != 0 && (bytes.size() - kHeaderBytes) / header.height < row_bytes) {
        return decoding_failed(kFormat, "the pixel data ends early");
    }
    BRIVANTA_TRY(WideSamples wide, allocate_wide_samples(header, allowance));
    const std::uint8_t* in = bytes.data() + kHeaderBytes;
    std::uint16_t* out = wide.samples.data();
    const std::size_t row_samples = std::size_t{wide.width} * 4;
    for (std::uint32_t y = 0; y < wide.height; ++y) {
        if (cancel.is_cancelled()) return image_reading_cancelled();
        // The high byte comes first: 0x12 0x34 becomes 0x1234.
        for (std::size_t i = 0; i < row_samples; ++i, in += 2)
            *out++ = static_cast<std::uint16_t>((in[0] << 8) | in[1]);
    }
    return wide;
}

core::Result<BgraImage> decode(std::span<const std::uint8_t> bytes, DecodeAllowance& allowance,
                               const core::CancelToken& cancel) {
    return narrowed(decode_samples({bytes}, allowance, cancel));
}

} // namespace

constinit const DecoderEntry kFarbfeldDecoder{kFormat, ImageSourceFormat::Farbfeld, sniff, decode,
                                                decode_samples};

} // namespace brivanta::image
