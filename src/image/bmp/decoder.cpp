#include "image/bmp/decoder.hpp"

#include <bit>
#include <climits>
#include <optional>

namespace brivanta::image {

namespace {

constexpr char kFormat[] = "BMP";

// Offsets in the file: the 14-byte file header, then the info header.
constexpr std::size_t kInfoHeader = 14;
constexpr std::size_t kMasks = kInfoHeader + 40;  // red, green, blue, then alpha, 4 bytes each

constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;

// One channel of a pixel: the mask's bits, moved down and widened or narrowed to 8 bits.
class Channel {
public:
    // Null for a mask whose bits are not one run.
    static std::optional<Channel> from_mask(std::uint32_t mask) {
        const int shift = mask == 0 ? 0 : std::countr_zero(mask);
        const int bits = std::popcount(mask);
        if (static_cast<int>(std::bit_width(mask >> shift)) != bits) return std::nullopt;
        return Channel(mask, shift, bits);
    }

    std::uint8_t read(std::uint32_t pixel) const {
        const std::uint32_t value = (pixel & mask_) >> shift_;
        if (bits_ >= 8) return static_cast<std::uint8_t>(value >> (bits_ - 8));
        if (bits_ == 0) return 0;
        return static_cast<std::uint8_t>(value * 255 / ((1u << bits_) - 1));
    }

private:
    Channel(std::uint32_t mask, int shift, int bits) : mask_(mask), shift_(shift), bits_(bits) {}

    std::uint32_t mask_;
    int shift_;
    int bits_;
};

struct PixelLayout {
    unsigned bytes_per_pixel;
    Channel red, green, blue;
    std::optional<Channel> alpha;  // none: the pixels are opaque
};

// BI_RGB has fixed masks and, at 32 bits, an unused fourth byte ("not used" in the format's own
// words; writers leave 0 there, which read as alpha would hide the whole image). BI_BITFIELDS
// gives red, green and blue masks after a 40-byte header, or inside a longer one (V2 and later),
// and an alpha mask only from the V3 header on: without one the pixels are opaque.
core::Result<PixelLayout> read_pixel_layout(std::span<const std::uint8_t> bytes, std::uint32_t header_size,
                                            unsigned bits, std::uint32_t compression) {
    const auto fixed = [](std::uint32_t mask) { return *Channel::from_mask(mask); };
    if (compression == kBiRgb && (bits == 24 || bits == 32)) {
        return PixelLayout{bits / 8, fixed(0x00ff0000), fixed(0x0000ff00), fixed(0x000000ff), std::nullopt};
    }
    const bool masks_known = header_size == 40 || header_size == 52 || header_size == 56 || header_size == 108 ||
                             header_size == 124;
    if (compression != kBiBitfields || bits != 32 || !masks_known) return decoding_failed(kFormat, "unsupported pixel format");
    const bool has_alpha_mask = header_size >= 56;
    if (bytes.size() < kMasks + (has_alpha_mask ? 16 : 12)) return decoding_failed(kFormat, "header truncated");
    const auto red = Channel::from_mask(read_le32(bytes, kMasks));
    const auto green = Channel::from_mask(read_le32(bytes, kMasks + 4));
    const auto blue = Channel::from_mask(read_le32(bytes, kMasks + 8));
    const std::uint32_t alpha_mask = has_alpha_mask ? read_le32(bytes, kMasks + 12) : 0;
    const auto alpha = Channel::from_mask(alpha_mask);
    if (!red || !green || !blue || !alpha) return decoding_failed(kFormat, "colour masks");
    return PixelLayout{4, *red, *green, *blue, alpha_mask == 0 ? std::nullopt : alpha};
}

bool sniff(std::span<const std::uint8_t> bytes) { return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M'; }

core::Result<BgraImage> decode(std::span<const std::uint8_t> bytes, DecodeAllowance& allowance,
                               const core::CancelToken& cancel) {
    if (bytes.size() < kMasks) return decoding_failed(kFormat, "header truncated");
    const std::uint32_t offset = read_le32(bytes, 10);
    const std::uint32_t header_size = read_le32(bytes, kInfoHeader);
    const auto width = static_cast<std::int32_t>(read_le32(bytes, 18));
    const auto height = static_cast<std::int32_t>(read_le32(bytes, 22));
    const unsigned bits = bytes[28] | (unsigned{bytes[29]} << 8);
    const std::uint32_t compression = read_le32(bytes, 30);
    if (header_size < 40 || width <= 0 || height == 0 || height == INT32_MIN) return decoding_failed(kFormat, "header");
    BRIVANTA_TRY(const auto layout, read_pixel_layout(bytes, header_size, bits, compression));
    const bool bottom_up = height > 0;
    const auto rows = static_cast<std::uint32_t>(bottom_up ? height : -height);
    const DecoderHeader header{static_cast<std::uint32_t>(width), rows,
                               layout.alpha ? SourceColorType::Rgba8 : SourceColorType::Rgb8};
    BRIVANTA_TRY(auto image, allocate_decoded_image(header, allowance));
    const std::size_t step = layout.bytes_per_pixel;
    const std::uint64_t row_bytes = (std::uint64_t{image.width} * step + 3) & ~std::uint64_t{3};
    if (offset > bytes.size() || (bytes.size() - offset) / row_bytes < rows) return decoding_failed(kFormat, "pixel data truncated");
    for (std::uint32_t y = 0; y < rows; ++y) {
        if (cancel.is_cancelled()) return image_reading_cancelled();
        const std::uint64_t source_row = bottom_up ? rows - 1 - y : y;
        const std::uint8_t* source = bytes.data() + offset + source_row * row_bytes;
        std::uint8_t* out = image.pixels.data() + std::size_t{y} * image.width * 4;
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const std::uint8_t* p = source + x * step;
            // A 24-bit pixel's missing fourth byte reads as 0, which its masks never look at.
            const std::uint32_t pixel = std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
                                        (step == 4 ? std::uint32_t{p[3]} << 24 : 0);
            out[x * 4] = layout.blue.read(pixel);
            out[x * 4 + 1] = layout.green.read(pixel);
            out[x * 4 + 2] = layout.red.read(pixel);
            out[x * 4 + 3] = layout.alpha ? layout.alpha->read(pixel) : 255;
        }
    }
    return image;
}

}  // namespace

constinit const DecoderEntry kBmpDecoder{kFormat, ImageSourceFormat::Bmp, sniff, decode};

}  // namespace brivanta::image
