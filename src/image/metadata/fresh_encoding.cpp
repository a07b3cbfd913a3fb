/*
 * Walks an encoded image's container structure and reports where metadata may be inserted. A
 * dispatcher picks one checker per format, and each compares headers, sizes and dimensions with
 * fixed expectations, failing at the first mismatch. Pixel data is not decoded; the checkers read
 * only the headers around it. The resulting offset, and for WebP the two extra flags, steer the
 * splicing afterwards. The two error constructors at the end are shared with the export code.
 */
#include "image/metadata/fresh_encoding.hpp"

#include <cstring>
#include <optional>
#include <string_view>

#include <zlib.h>

#include "image/byte_order.hpp"

namespace brivanta::image {

namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr int kMaxJpegSegments = 4'095;

using Bytes = std::span<const std::uint8_t>;

// Does no bounds check of its own, so callers must first make sure that the whole tag lies inside
// the buffer.
bool tag_is(Bytes b, std::size_t at, std::string_view tag) { return std::memcmp(b.data() + at, tag.data(), tag.size()) == 0; }

// Accepts IHDR first, then one or more non-empty IDAT chunks, then IEND as the last bytes of the
// file. Another chunk type, or running out of data before IEND, is an error.
Result<FreshEncodingLayout> check_png(Bytes b, std::uint32_t width, std::uint32_t height, const core::CancelToken& cancel) {
    if (b.size() < 8 || std::memcmp(b.data(), kPngSignature, 8) != 0) return fresh_encoding_error();
    std::size_t at = 8;
    bool header = false;
    bool data = false;
    while (at < b.size()) {
        if (cancel.is_cancelled()) return metadata_cancelled();
        if (b.size() - at < 12) return fresh_encoding_error();
        const std::uint64_t length = read_be32(b, at);
        // The 12 bytes of length, type and CRC are known to be present, so the subtraction cannot
        // wrap and an oversized length is caught before the end is computed.
        if (length > b.size() - at - 12) return fresh_encoding_error();
        const std::size_t end = at + 12 + static_cast<std::size_t>(length);
        if (!header) {
            // Besides the dimensions this demands 8 bits per channel, colour type 6 (RGBA), the
            // standard compression and filter methods, and no interlacing.
            if (!tag_is(b, at + 4, "IHDR") || length != 13 || read_be32(b, at + 8) != width || read_be32(b, at + 12) != height ||
                b[at + 16] != 8 || b[at + 17] != 6 || b[at + 18] != 0 || b[at + 19] != 0 || b[at + 20] != 0)
                return fresh_encoding_error();
            // The CRC runs over the 4 type bytes and the 13 data bytes, and its stored value
            // follows at offset 21 of the chunk.
            const auto crc = crc32(crc32(0, nullptr, 0), b.data() + at + 4, 17);
            if (crc != read_be32(b, at + 21)) return fresh_encoding_error();
            header = true;
        } else if (tag_is(b, at + 4, "IDAT")) {
            if (length == 0) return fresh_encoding_error();
            data = true;
        } else if (tag_is(b, at + 4, "IEND")) {
            if (length != 0 || !data || end != b.size()) return fresh_encoding_error();
            // The 8-byte signature and the 25-byte IHDR chunk (12 + 13) end at byte 33, ahead of
            // the first IDAT.
            return FreshEncodingLayout{33};
        } else {
            return fresh_encoding_error();
        }
        at = end;
    }
    return fresh_encoding_error();
}

// Requires the start and end markers, then follows segment lengths up to the start of scan. The
// compressed data after it is not walked.
Result<FreshEncodingLayout> check_jpeg(Bytes b, std::uint32_t width, std::uint32_t height) {
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8 || b[b.size() - 2] != 0xFF || b[b.size() - 1] != 0xD9)
        return fresh_encoding_error();
    std::size_t at = 2;
    // Metadata goes right after the start marker unless a JFIF segment is found, which has to stay
    // first. That one spans 18 bytes, moving the offset from 2 to 20.
    std::size_t insert_at = 2;
    bool frame = false;
    for (int segment = 0;; ++segment) {
        if (segment >= kMaxJpegSegments || b.size() - at < 4 || b[at] != 0xFF) return fresh_encoding_error();
        const std::uint8_t marker = b[at + 1];
        const std::size_t length = read_be16(b, at + 2);
        // The length includes its own two bytes, so anything below 2 is malformed. The bound keeps
        // the next position inside the buffer, which the subtraction at the top of the loop relies
        // on.
        if (length < 2 || length > b.size() - at - 2) return fresh_encoding_error();
        const std::size_t end = at + 2 + length;
        switch (marker) {
            case 0xC0:
                // Takes a single baseline frame with 8-bit samples and three components: 8 fixed
                // bytes plus 3 × 3 make the length 17. Height is stored before width.
                if (frame || length != 17 || b[at + 4] != 8 || read_be16(b, at + 5) != height || read_be16(b, at + 7) != width ||
                    b[at + 9] != 3)
                    return fresh_encoding_error();
                frame = true;
                break;
            case 0xC4: case 0xDB: case 0xDD:
                break;
            case 0xE0:
                // JFIF may only be the first segment, and both thumbnail sides must be 0, which
                // fits the fixed length of 16.
                if (segment != 0 || length != 16 || !tag_is(b, at + 4, std::string_view("JFIF\0", 5)) ||
                    b[at + 16] != 0 || b[at + 17] != 0)
                    return fresh_encoding_error();
                insert_at = end;
                break;
            case 0xDA:
                // A scan header for three components is 6 + 2 × 3 = 12 bytes long. At least the
                // two bytes of the end marker must follow it.
                if (!frame || length != 12 || b[at + 4] != 3 || b.size() - end < 2) return fresh_encoding_error();
                return FreshEncodingLayout{insert_at};
            default:
                return fresh_encoding_error();
        }
        at = end;
    }
}

Result<FreshEncodingLayout> check_bmp(Bytes b, std::uint32_t width, std::uint32_t height) {
    if (b.size() <= 53 || b[0] != 'B' || b[1] != 'M' || read_le32(b, 2) != b.size() || read_le32(b, 10) != 54 ||
        read_le32(b, 14) != 40 || read_le32(b, 18) != width || static_cast<std::int32_t>(read_le32(b, 22)) <= 0 ||
        read_le32(b, 22) != height || read_le16(b, 26) != 1 || read_le16(b, 28) != 24 || read_le32(b, 30) != 0 || read_le32(b, 46) != 0)
        return fresh_encoding_error();
    // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16. Header
    // and rows must then add up to the exact file size.
    const std::uint64_t row = (std::uint64_t{width} * 3 + 3) / 4 * 4;
    if (b.size() != 54 + row * height) return fresh_encoding_error();
    return FreshEncodingLayout{b.size()};
}

struct Chunk {
    std::size_t at;    // of the FourCC
    std::size_t size;  // of the data
    std::size_t end;   // after the pad byte
};

// Reads the chunk header at an offset and yields nothing if the chunk overruns the buffer or its
// pad byte is not 0. A chunk of 7 bytes at offset 12 ends at 28: 12 + 8 + 7 + 1.
std::optional<Chunk> webp_chunk(Bytes b, std::size_t at) {
    if (b.size() < at + 8) return std::nullopt;
    const std::uint64_t size = read_le32(b, at + 4);
    const std::uint64_t padded = size + (size & 1);
    if (padded > b.size() - at - 8) return std::nullopt;
    if ((size & 1) && b[at + 8 + size] != 0) return std::nullopt;
    return Chunk{at, static_cast<std::size_t>(size), at + 8 + static_cast<std::size_t>(padded)};
}

Result<FreshEncodingLayout> check_webp(Bytes b, std::uint32_t width, std::uint32_t height) {
    if (b.size() < 25 || !tag_is(b, 0, "RIFF") || !tag_is(b, 8, "WEBP") || std::uint64_t{read_le32(b, 4)} + 8 != b.size())
        return fresh_encoding_error();
    FreshEncodingLayout layout{12};
    bool alpha_flag = false;
    std::size_t at = 12;
    if (tag_is(b, 12, "VP8X")) {
        // Only the alpha flag may be set, so an encoding that already announces ICC, EXIF, XMP or
        // animation is refused. The canvas sides are stored minus one.
        if (b.size() < 43 || read_le32(b, 16) != 10 || (b[20] & ~0x10) != 0 || b[21] != 0 || b[22] != 0 || b[23] != 0 ||
            read_le24(b, 24) + 1 != width || read_le24(b, 27) + 1 != height)
            return fresh_encoding_error();
        layout = {30, true, false};
        alpha_flag = (b[20] & 0x10) != 0;
        at = 30;
    }
    auto chunk = webp_chunk(b, at);
    if (!chunk) return fresh_encoding_error();
    bool alph = false;
    if (tag_is(b, at, "ALPH")) {
        // The low two bits give the compression method. With 0 the alpha plane is raw, one byte
        // per pixel after this header byte, so a 100 × 50 image needs exactly 5,001 bytes.
        const std::uint8_t head = b[at + 8];
        if (!layout.webp_extended || !alpha_flag || chunk->size < 2 || head >= 0x20 || (head & 3) > 1 ||
            ((head & 3) == 0 && chunk->size != std::uint64_t{width} * height + 1))
            return fresh_encoding_error();
        alph = true;
        at = chunk->end;
        chunk = webp_chunk(b, at);
        if (!chunk) return fresh_encoding_error();
    }
    const std::size_t data = at + 8;
    bool uses_alpha = alph;
    if (tag_is(b, at, "VP8 ")) {
        if (chunk->size <= 9) return fresh_encoding_error();
        // The 24-bit VP8 frame tag packs the key-frame bit (0 means key frame), a 3-bit version,
        // the show bit and a 19-bit first partition size. The fixed start code and the dimensions
        // follow it.
        const std::uint32_t tag = b[data] | (std::uint32_t{b[data + 1]} << 8) | (std::uint32_t{b[data + 2]} << 16);
        const bool key_frame = (tag & 1) == 0;
        const std::uint32_t version = (tag >> 1) & 7;
        const bool shown = ((tag >> 4) & 1) != 0;
        const std::uint32_t partition = tag >> 5;
        if (!key_frame || version > 3 || !shown || partition < 1 || partition > chunk->size - 10 || b[data + 3] != 0x9D ||
            b[data + 4] != 0x01 || b[data + 5] != 0x2A || read_le16(b, data + 6) != width || read_le16(b, data + 8) != height)
            return fresh_encoding_error();
    } else if (tag_is(b, at, "VP8L")) {
        if (alph || chunk->size < 5 || b[data] != 0x2F) return fresh_encoding_error();
        // Width minus one and height minus one take 14 bits each, then come the alpha bit and a
        // 3-bit version that must be 0. For 100 × 50 without alpha the value is 99 + 49 × 16,384 =
        // 802,915.
        const std::uint32_t header = read_le32(b, data + 1);
        if ((header >> 29) != 0 || (header & 0x3FFF) + 1 != width || ((header >> 14) & 0x3FFF) + 1 != height)
            return fresh_encoding_error();
        uses_alpha = ((header >> 28) & 1) != 0;
    } else {
        return fresh_encoding_error();
    }
    if (chunk->end != b.size()) return fresh_encoding_error();
    // The VP8X alpha flag has to agree with what the image data says. A simple file has no such
    // flag, so the value found in the data is passed on for the VP8X chunk that the export adds.
    if (layout.webp_extended && alpha_flag != uses_alpha) return fresh_encoding_error();
    layout.webp_alpha = uses_alpha;
    return layout;
}

}  // namespace

core::Error fresh_encoding_error() {
    return core::Error::bad_input({"元数据导出仅接受匹配尺寸的本应用新编码图片",
                                   "Metadata export requires a fresh application encoding with matching dimensions"});
}

core::Error metadata_cancelled() {
    return core::Error(core::ErrorKind::cancelled, {"元数据处理已取消", "Metadata processing canceled"});
}

Result<FreshEncodingLayout> check_fresh_encoding(std::span<const std::uint8_t> bytes, ImageFormat format,
                                                 std::uint32_t width, std::uint32_t height,
                                                 const core::CancelToken& cancel) {
    switch (format) {
        case ImageFormat::Png: return check_png(bytes, width, height, cancel);
        case ImageFormat::Jpeg: return check_jpeg(bytes, width, height);
        case ImageFormat::Bmp: return check_bmp(bytes, width, height);
        case ImageFormat::WebpLossless:
        case ImageFormat::WebpLossy: return check_webp(bytes, width, height);
    }
    // Reached only for a format value that matches none of the cases.
    return fresh_encoding_error();
}

}  // namespace brivanta::image
