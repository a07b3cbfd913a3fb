/*
 * Reads uncompressed BMP pixels into top-down BGRA. The header fields are validated first, then
 * the image is allocated, and the stored rows are measured against the input before the copy loop
 * touches them.
 */
#include "image/decoders/bmp.hpp"

#include <climits>

namespace brivanta::image {

namespace {

constexpr char kFormat[] = "BMP";

// Assembles the value byte by byte, so neither alignment nor the machine's byte order matters. The
// caller must make sure that at + 3 lies inside the input.
std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8) | (std::uint32_t{b[at + 2]} << 16) |
           (std::uint32_t{b[at + 3]} << 24);
}

bool sniff(std::span<const std::uint8_t> bytes) { return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M'; }

core::Result<BgraImage> decode(std::span<const std::uint8_t> bytes, core::Budget& decoded_pixels,
                               const core::CancelToken& cancel) {
    // 54 bytes are the 14-byte file header and the 40-byte info header, which covers every fixed
    // field read below.
    if (bytes.size() < 54) return decoding_failed(kFormat, "header truncated");
    const std::uint32_t offset = le32(bytes, 10);
    const std::uint32_t header_size = le32(bytes, 14);
    const auto width = static_cast<std::int32_t>(le32(bytes, 18));
    const auto height = static_cast<std::int32_t>(le32(bytes, 22));
    const unsigned bits = bytes[28] | (unsigned{bytes[29]} << 8);
    const std::uint32_t compression = le32(bytes, 30);
    // INT32_MIN is refused because its negation, needed for the row count, does not fit an
    // int32_t.
    if (header_size < 40 || width <= 0 || height == 0 || height == INT32_MIN) return decoding_failed(kFormat, "header");
    if (!((bits == 24 && compression == 0) || (bits == 32 && (compression == 0 || compression == 3)))) {
        return decoding_failed(kFormat, "unsupported pixel format");
    }
    const bool bottom_up = height > 0;
    const auto rows = static_cast<std::uint32_t>(bottom_up ? height : -height);
    BRIVANTA_TRY(auto image, allocate_decoded_image(static_cast<std::uint32_t>(width), rows, kFormat, decoded_pixels));
    // Stored rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits take 15 bytes, stored
    // as 16.
    const std::uint64_t row_bytes = (std::uint64_t{image.width} * bits / 8 + 3) & ~std::uint64_t{3};
    // The offset is tested first so that the subtraction cannot wrap.
    if (offset > bytes.size() || (bytes.size() - offset) / row_bytes < rows) return decoding_failed(kFormat, "pixel data truncated");
    const bool keeps_alpha = bits == 32 && compression == 3;
    const std::size_t step = bits / 8;
    for (std::uint32_t y = 0; y < rows; ++y) {
        if (cancel.is_cancelled()) return image_reading_cancelled();
        // A positive height stores the lowest row first: with 3 rows, output row 0 comes from
        // stored row 2.
        const std::uint64_t source_row = bottom_up ? rows - 1 - y : y;
        const std::uint8_t* source = bytes.data() + offset + source_row * row_bytes;
        std::uint8_t* out = image.pixels.data() + std::size_t{y} * image.width * 4;
        for (std::uint32_t x = 0; x < image.width; ++x) {
            out[x * 4] = source[x * step];
            out[x * 4 + 1] = source[x * step + 1];
            out[x * 4 + 2] = source[x * step + 2];
            out[x * 4 + 3] = keeps_alpha ? source[x * step + 3] : 255;
        }
    }
    return image;
}

}  // namespace

constinit const DecoderEntry kBmpDecoder{kFormat, sniff, decode};

}  // namespace brivanta::image
