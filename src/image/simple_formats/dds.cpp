/*
 * Decodes the first surface of a BC1, BC2 or BC3 DDS to BGRA. read_dds_layout does the header
 * work: it finds the block format, through read_dx10 when the extended header is present, then
 * reads the size and makes sure the data is long enough. The workspace check and decode both call
 * it, so they agree on the layout, and decode relies on it to walk the blocks without bounds
 * checks of its own.
 */
#include "image/simple_formats/dds.hpp"

#include <array>

#include "core/checked_math.hpp"

namespace brivanta::image {

namespace {

using core::Error;

constexpr char kFormat[] = "DDS";
// The 4-byte magic and the 124-byte header; the DX10 extension adds 20 more.
constexpr std::uint64_t kHeaderBytes = 128;
constexpr std::uint64_t kDx10HeaderBytes = 148;

// For headers that name another encoding; malformed ones get the invalid-header error instead.
Error unsupported() {
    return Error::bad_input(
        {"DDS编码不受当前解码器支持", "DDS encoding is unsupported by the current decoder"});
}

bool sniff(std::span<const std::uint8_t> bytes) { return starts_with(bytes, "DDS "); }

core::Result<DdsLayout> read_dx10(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kDx10HeaderBytes) return invalid_workspace_header_error();
    const std::uint32_t format = read_le32(bytes, 128);
    const std::uint32_t dimension = read_le32(bytes, 132);
    const std::uint32_t misc = read_le32(bytes, 136);
    const std::uint32_t array_size = read_le32(bytes, 140);
    const std::uint32_t misc2 = read_le32(bytes, 144);
    // Only the cube-map bit may be set in the misc flags; a 3D resource has one slice.
    const bool valid = format <= 132 && dimension >= 2 && dimension <= 4 &&
                       (misc & ~std::uint32_t{4}) == 0 && (dimension != 4 || array_size == 1) &&
                       misc2 <= 4;
    if (!valid) return invalid_workspace_header_error();
    // Each run of three DXGI numbers holds the typeless, plain and sRGB variants of one
    // compression. They decode alike, with no sRGB conversion. The size stays unset here;
    // read_dds_layout fills it in.
    if (format >= 70 && format <= 72) return DdsLayout{DdsCompression::Bc1, kDx10HeaderBytes};
    if (format >= 73 && format <= 75) return DdsLayout{DdsCompression::Bc2, kDx10HeaderBytes};
    if (format >= 76 && format <= 78) return DdsLayout{DdsCompression::Bc3, kDx10HeaderBytes};
    return unsupported();
}

core::Result<DdsLayout> read_compression(std::span<const std::uint8_t> bytes) {
    // Caps, height, width and pixel format must be set; only pitch, mipmap count, linear size
    // and depth may be set besides.
    if (bytes.size() < kHeaderBytes || read_le32(bytes, 4) != 124 ||
        (read_le32(bytes, 8) & 0xFF75FFF7u) != 0x1007 || read_le32(bytes, 76) != 32) {
        return invalid_workspace_header_error();
    }
    // Passing this test is not yet acceptance: DXT2 and DXT4 get through and are refused at the
    // end.
    if ((read_le32(bytes, 80) & 4) == 0 || bytes[84] != 'D' || bytes[85] != 'X')
        return unsupported();
    const auto code = bytes.subspan(84, 4);
    if (starts_with(code, "DXT1")) return DdsLayout{DdsCompression::Bc1};
    if (starts_with(code, "DXT3")) return DdsLayout{DdsCompression::Bc2};
    if (starts_with(code, "DXT5")) return DdsLayout{DdsCompression::Bc3};
    if (starts_with(code, "DX10")) return read_dx10(bytes);
    return unsupported();
}

struct Colour {
    std::uint8_t b = 0, g = 0, r = 0, a = 255;
};

// Widens 5 and 6 bits to 0..255, adding half the divisor to round to nearest: a 5-bit 16 gives
// 4095 / 31 = 132, and 31 gives 255.
Colour from_565(std::uint16_t value) {
    const unsigned r = (value >> 11) & 31, g = (value >> 5) & 63, b = value & 31;
    return {static_cast<std::uint8_t>((b * 255 + 15) / 31),
            static_cast<std::uint8_t>((g * 255 + 31) / 63),
            static_cast<std::uint8_t>((r * 255 + 15) / 31), 255};
}

// A truncated weighted mean, which lies between a and b and so fits a byte: 255 and 0 with weights
// 2 and 1 give 170.
std::uint8_t mix(unsigned a, unsigned b, unsigned weight_a, unsigned weight_b) {
    return static_cast<std::uint8_t>((a * weight_a + b * weight_b) / (weight_a + weight_b));
}

Colour mix(const Colour& a, const Colour& b, unsigned weight_a, unsigned weight_b) {
    return {mix(a.b, b.b, weight_a, weight_b), mix(a.g, b.g, weight_a, weight_b),
            mix(a.r, b.r, weight_a, weight_b), 255};
}

// The 16 colours of a BC1 colour block. `punch_through` allows BC1's three-colour mode, whose
// fourth entry is transparent black; BC2 and BC3 always use four colours.
std::array<Colour, 16> decode_colours(const std::uint8_t* block, bool punch_through) {
    const std::uint16_t c0 = static_cast<std::uint16_t>(block[0] | (block[1] << 8));
    const std::uint16_t c1 = static_cast<std::uint16_t>(block[2] | (block[3] << 8));
    std::array<Colour, 4> palette{from_565(c0), from_565(c1), {}, {}};
    // The order of the end points is itself the mode switch, so the raw 16-bit values are
    // compared, not the widened colours. Equal end points select the three-colour mode in BC1.
    if (c0 > c1 || !punch_through) {
        palette[2] = mix(palette[0], palette[1], 2, 1);
        palette[3] = mix(palette[0], palette[1], 1, 2);
    } else {
        palette[2] = mix(palette[0], palette[1], 1, 1);
        palette[3] = {0, 0, 0, 0};
    }
    // Sixteen 2-bit indices, lowest bits first, row by row from the top left: a byte of 0xE4 gives
    // its four pixels the entries 0, 1, 2 and 3.
    const std::uint32_t indices = std::uint32_t{block[4]} | (std::uint32_t{block[5]} << 8) |
                                  (std::uint32_t{block[6]} << 16) | (std::uint32_t{block[7]} << 24);
    std::array<Colour, 16> out;
    for (std::size_t i = 0; i < 16; ++i)
        out[i] = palette[(indices >> (2 * i)) & 3];
    return out;
}

// BC2: sixteen explicit 4-bit alphas.
void apply_explicit_alpha(const std::uint8_t* block, std::array<Colour, 16>& colours) {
    for (std::size_t i = 0; i < 16; ++i) {
        // The low half of a byte belongs to the earlier pixel, and 17 stretches 0..15 to 0..255:
        // 0x2F gives alpha 255, then 34.
        const unsigned nibble = (block[i / 2] >> (4 * (i % 2))) & 15;
        colours[i].a = static_cast<std::uint8_t>(nibble * 17);
    }
}

// BC3: two end points and sixteen 3-bit indices into eight interpolated alphas.
void apply_interpolated_alpha(const std::uint8_t* block, std::array<Colour, 16>& colours) {
    const unsigned a0 = block[0], a1 = block[1];
    std::array<std::uint8_t, 8> alphas{static_cast<std::uint8_t>(a0),
                                       static_cast<std::uint8_t>(a1)};
    // As with the colours, the order of the end points picks the mode. 200 and 60 give six steps
    // from 180 down to 80; 50 and 100 give four steps from 60 to 90, which leaves room for a fixed
    // 0 and 255.
    if (a0 > a1) {
        for (unsigned i = 1; i < 7; ++i)
            alphas[i + 1] = mix(a0, a1, 7 - i, i);
    } else {
        for (unsigned i = 1; i < 5; ++i)
            alphas[i + 1] = mix(a0, a1, 5 - i, i);
        alphas[6] = 0;
        alphas[7] = 255;
    }
    // Indices cross byte borders (pixel 2 uses bits 6 to 8), so the six bytes are joined into one
    // number first.
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < 6; ++i)
        bits |= std::uint64_t{block[2 + i]} << (8 * i);
    for (std::size_t i = 0; i < 16; ++i)
        colours[i].a = alphas[(bits >> (3 * i)) & 7];
}

std::array<Colour, 16> decode_block(const std::uint8_t* block, DdsCompression compression) {
    if (compression == DdsCompression::Bc1) return decode_colours(block, true);
    // A 16-byte block holds alpha in its first half and colour in its second. The alpha must be
    // applied afterwards, because decode_colours sets every entry to 255 in this mode.
    auto colours = decode_colours(block + 8, false);
    if (compression == DdsCompression::Bc2)
        apply_explicit_alpha(block, colours);
    else
        apply_interpolated_alpha(block, colours);
    return colours;
}

core::Result<BgraImage> decode(std::span<const std::uint8_t> bytes, DecodeAllowance& allowance,
                               const core::CancelToken& cancel) {
    BRIVANTA_TRY(const DdsLayout layout, read_dds_layout(bytes));
    const bool bc1 = layout.compression == DdsCompression::Bc1;
    const DecoderHeader header{layout.width, layout.height,
                               bc1 ? SourceColorType::Rgb8 : SourceColorType::Rgba8};
    BRIVANTA_TRY(auto image, allocate_decoded_image(header, allowance));
    const std::size_t block_bytes = bc1 ? 8 : 16;
    const std::uint8_t* block = bytes.data() + layout.header_bytes;
    // Blocks are stored row by row, and `block` moves on with each one. Whatever follows the first
    // surface, such as smaller mipmaps, is not read.
    for (std::uint32_t by = 0; by < image.height; by += 4) {
        if (cancel.is_cancelled()) return image_reading_cancelled();
        for (std::uint32_t bx = 0; bx < image.width; bx += 4, block += block_bytes) {
            const auto colours = decode_block(block, layout.compression);
            for (std::uint32_t i = 0; i < 16; ++i) {
                // Pixel i sits at row i / 4 and column i % 4 of its block: with width 16, by = 4,
                // bx = 8 and i = 6 it is pixel 5 × 16 + 10 = 90, at byte 360.
                std::uint8_t* p = image.pixels.data() +
                                  ((std::size_t{by} + i / 4) * image.width + bx + i % 4) * 4;
                p[0] = colours[i].b;
                p[1] = colours[i].g;
                p[2] = colours[i].r;
                p[3] = colours[i].a;
            }
        }
    }
    return image;
}

} // namespace

core::Result<DdsLayout> read_dds_layout(std::span<const std::uint8_t> bytes) {
    BRIVANTA_TRY(DdsLayout layout, read_compression(bytes));
    layout.height = read_le32(bytes, 12);
    layout.width = read_le32(bytes, 16);
    // decode writes whole 4 × 4 blocks, so a size that is not a multiple of 4 would put pixels
    // outside the image.
    if (layout.width % 4 != 0 || layout.height % 4 != 0) return invalid_workspace_header_error();
    // 8 bytes a block for BC1, 16 for BC2 and BC3.
    layout.block_row_bytes =
        (layout.compression == DdsCompression::Bc1 ? 2 : 4) * std::uint64_t{layout.width};
    // Both steps are checked for overflow before the comparison with the real length. A 256 × 256
    // BC1 image needs 64 rows of 512 bytes, 32,768 in all, after the header.
    const auto data = core::checked_mul(layout.block_row_bytes, std::uint64_t{layout.height / 4});
    const auto needed = data ? core::checked_add(layout.header_bytes, *data) : std::nullopt;
    if (!needed) return decode_workspace_error();
    if (*needed > bytes.size()) return invalid_workspace_header_error();
    return layout;
}

// constinit makes the entry ready before any dynamic initialisation runs, so other static objects
// can use it whatever their order.
constinit const DecoderEntry kDdsDecoder{kFormat, ImageSourceFormat::Dds, sniff, decode};

} // namespace brivanta::image
