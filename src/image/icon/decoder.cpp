/*
 * Decodes an icon file to BGRA pixels by picking its best directory entry and sending that payload
 * to the PNG decoder or to the bitmap code here. For a bitmap, `read_dib_layout` first proves that
 * palette, colour rows and any required mask lie inside the payload, and the later steps index by
 * that layout without further range checks on the rows. `decode_dib` then fills the colours row by
 * row and settles transparency last, because whether the AND mask applies depends on the alpha of
 * the whole image.
 */
#include "image/icon/decoder.hpp"

#include "image/icon/directory.hpp"

#include <algorithm>

#include "image/png/decoder.hpp"

namespace brivanta::image {

namespace {

using core::Error;

constexpr char kFormat[] = "ICO";
constexpr std::uint32_t kBiRgb = 0;

// Accepts type 1 only; a cursor file, which has 2 in the third byte, is not recognised here.
bool sniff(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 4 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 1 && bytes[3] == 0;
}

bool is_png(std::span<const std::uint8_t> payload) { return kPngDecoder.sniff(payload); }

// A bitmap payload: the info header (without a file header), a palette for 8 bits and fewer, the
// colour rows bottom-up, then the 1-bit AND mask rows; the header's height counts both.
struct DibLayout {
    std::uint32_t width = 0;
    std::uint32_t height = 0; // of the image, half the header's
    std::uint32_t bits = 0;
    std::size_t palette_at = 0;
    std::size_t colour_at = 0;
    std::size_t colour_row_bytes = 0;
    std::size_t mask_at = 0;
    std::size_t mask_row_bytes = 0;
};

core::Result<DibLayout> read_dib_layout(std::span<const std::uint8_t> dib) {
    if (dib.size() < 40) return decoding_failed(kFormat, "bitmap header truncated");
    const std::uint32_t header_size = read_le32(dib, 0);
    const auto width = static_cast<std::int32_t>(read_le32(dib, 4));
    const auto doubled = static_cast<std::int32_t>(read_le32(dib, 8));
    const std::uint32_t bits = read_le16(dib, 14);
    const std::uint32_t compression = read_le32(dib, 16);
    const std::uint32_t colours_used = read_le32(dib, 32);
    // A negative height, which marks a top-down bitmap, is refused along with zero, so row order
    // is bottom-up from here on. An odd height cannot be split into equal colour and mask halves.
    if (header_size < 40 || header_size > dib.size() || width <= 0 || doubled <= 0 ||
        doubled % 2 != 0) {
        return decoding_failed(kFormat, "bitmap header");
    }
    if (compression != kBiRgb ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)) {
        return decoding_failed(kFormat, "unsupported bitmap format");
    }
    DibLayout layout;
    layout.width = static_cast<std::uint32_t>(width);
    layout.height = static_cast<std::uint32_t>(doubled / 2);
    layout.bits = bits;
    // A colour count of 0 means the full palette for the depth: 4 bits give 16 entries, or 64
    // bytes. Above 8 bits the count is ignored and the colour rows start right after the header.
    const std::uint64_t palette_entries =
        bits <= 8 ? (colours_used != 0 ? colours_used : (1u << bits)) : 0;
    if (palette_entries > (1u << 8)) return decoding_failed(kFormat, "palette");
    layout.palette_at = header_size;
    layout.colour_at = header_size + palette_entries * 4;
    // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // units, so 16 bytes. The product is taken in 64 bits because a large declared width times 32
    // would wrap in 32.
    layout.colour_row_bytes = ((std::uint64_t{layout.width} * bits + 31) / 32) * 4;
    layout.mask_row_bytes = ((std::uint64_t{layout.width} + 31) / 32) * 4;
    layout.mask_at = layout.colour_at + layout.colour_row_bytes * layout.height;
    // A 32-bit bitmap may leave its mask out; every other needs it whole.
    const std::uint64_t end =
        layout.mask_at + (bits == 32 ? 0 : layout.mask_row_bytes * layout.height);
    if (end > dib.size()) return decoding_failed(kFormat, "bitmap data truncated");
    return layout;
}

// `stored_row` counts in file order, so 0 is the bottom row of the image; `out` must have room for
// width * 4 bytes.
void read_colour_row(std::span<const std::uint8_t> dib, const DibLayout& layout,
                     std::uint32_t stored_row, std::uint8_t* out) {
    const std::uint8_t* row =
        dib.data() + layout.colour_at + std::size_t{stored_row} * layout.colour_row_bytes;
    for (std::uint32_t x = 0; x < layout.width; ++x, out += 4) {
        if (layout.bits >= 24) {
            // Samples are stored blue, green, red, which is already the output order. 24-bit
            // pixels have no alpha and are made opaque.
            const std::uint8_t* p = row + std::size_t{x} * (layout.bits / 8);
            out[0] = p[0];
            out[1] = p[1];
            out[2] = p[2];
            out[3] = layout.bits == 32 ? p[3] : 255;
            continue;
        }
        // The leftmost pixel sits in the highest bits of its byte. At 4 bits there are 2 pixels
        // per byte: x = 0 shifts by 4 and x = 1 by 0, and the mask 15 keeps one index.
        const std::uint32_t per_byte = 8 / layout.bits;
        const std::uint32_t shift = 8 - layout.bits * (x % per_byte + 1);
        const std::uint32_t index =
            (std::uint32_t{row[x / per_byte]} >> shift) & ((1u << layout.bits) - 1);
        const std::size_t entry = layout.palette_at + std::size_t{index} * 4;
        // An index past a short palette reads as black rather than past the palette.
        const bool known = entry + 4 <= layout.colour_at;
        out[0] = known ? dib[entry] : 0;
        out[1] = known ? dib[entry + 1] : 0;
        out[2] = known ? dib[entry + 2] : 0;
        out[3] = 255;
    }
}

core::Result<BgraImage> decode_dib(std::span<const std::uint8_t> dib, DecodeAllowance& allowance,
                                   const core::CancelToken& cancel) {
    BRIVANTA_TRY(const DibLayout layout, read_dib_layout(dib));
    const DecoderHeader header{layout.width, layout.height,
                               layout.bits == 32 ? SourceColorType::Rgba8 : SourceColorType::Rgb8};
    BRIVANTA_TRY(auto image, allocate_decoded_image(header, allowance));
    bool any_alpha = false;
    for (std::uint32_t y = 0; y < layout.height; ++y) {
        if (cancel.is_cancelled()) return image_reading_cancelled();
        std::uint8_t* out = image.pixels.data() + std::size_t{y} * layout.width * 4;
        // Output row 0 is the top of the image, so it takes the last stored row.
        read_colour_row(dib, layout, layout.height - 1 - y, out);
        // The loop runs only for 32 bits; one non-zero alpha anywhere makes the whole image keep
        // its stored alpha.
        for (std::uint32_t x = 0; layout.bits == 32 && x < layout.width; ++x)
            any_alpha = any_alpha || out[x * 4 + 3] != 0;
    }
    // The AND mask makes a pixel transparent, unless a 32-bit bitmap carries alpha of its own.
    const bool has_mask = layout.mask_at + layout.mask_row_bytes * layout.height <= dib.size();
    // The mask can be absent only at 32 bits, as `read_dib_layout` demands it for the other
    // depths. With no mask and all alpha bytes zero, the image would come out invisible, so it is
    // made opaque instead.
    if (any_alpha || !has_mask) {
        if (!any_alpha) {
            for (std::size_t i = 3; i < image.pixels.size(); i += 4)
                image.pixels[i] = 255;
        }
        return image;
    }
    for (std::uint32_t y = 0; y < layout.height; ++y) {
        const std::uint8_t* mask = dib.data() + layout.mask_at +
                                   std::size_t{layout.height - 1 - y} * layout.mask_row_bytes;
        std::uint8_t* out = image.pixels.data() + std::size_t{y} * layout.width * 4;
        for (std::uint32_t x = 0; x < layout.width; ++x) {
            // Mask bits also run from the highest down: x = 9 reads bit 6 of byte 1. A set bit
            // gives alpha 0 and a clear one 255, overwriting what the colour pass left there.
            out[x * 4 + 3] = ((mask[x / 8] >> (7 - x % 8)) & 1) != 0 ? 0 : 255;
        }
    }
    return image;
}

// The decoder table serves the one-entry icon files the icon reader wraps around a payload; a
// whole icon or cursor file goes to the icon reader before the table is asked.
core::Result<BgraImage> decode(std::span<const std::uint8_t> bytes, DecodeAllowance& allowance,
                               const core::CancelToken& cancel) {
    BRIVANTA_TRY(const IconDirectory directory, read_icon_directory(bytes, IconKind::Icon, cancel));
    const IconDirectoryEntry& entry = directory.entries[pick_best_icon_entry(directory)];
    // When no entry is valid the pick still returns one, so its error has to be looked at before
    // its offset and size are used.
    if (entry.error) return Error::bad_input(*entry.error);
    const auto payload = bytes.subspan(entry.payload_offset, entry.payload_size);
    if (is_png(payload)) return kPngDecoder.decode(payload, allowance, cancel);
    return decode_dib(payload, allowance, cancel);
}

} // namespace

// `constinit` has the entry initialised at compile time, so other static objects can use it
// whatever the initialisation order.
constinit const DecoderEntry kIcoDecoder{kFormat, ImageSourceFormat::Ico, sniff, decode};

} // namespace brivanta::image
