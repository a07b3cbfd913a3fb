#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <zlib.h>

#include "image/decode_corpus.hpp"

namespace brivanta::image::testing {

// One TIFF directory entry as the EXIF tests write it: the value sits in the entry's last four
// bytes (a SHORT value in the first two).
struct ExifEntry {
    std::uint16_t tag = 0;
    std::uint16_t type = 3;
    std::uint32_t count = 1;
    std::uint32_t value = 0;
};

// A TIFF-structured EXIF block whose first directory holds `entries`; `big_endian` writes "MM".
inline std::vector<std::uint8_t> exif_tiff(const std::vector<ExifEntry>& entries,
                                           bool big_endian = false) {
    std::vector<std::uint8_t> out;
    auto u16 = [&](std::uint16_t v) { big_endian ? put_be16(out, v) : put_le16(out, v); };
    auto u32 = [&](std::uint32_t v) { big_endian ? put_be32(out, v) : put_le32(out, v); };
    out.insert(out.end(), big_endian ? std::initializer_list<std::uint8_t>{'M', 'M'}
                                     : std::initializer_list<std::uint8_t>{'I', 'I'});
    u16(42);
    u32(8);
    u16(static_cast<std::uint16_t>(entries.size()));
    for (const ExifEntry& e : entries) {
        u16(e.tag);
        u16(e.type);
        u32(e.count);
        if (e.type == 3 && e.count == 1) {
            u16(static_cast<std::uint16_t>(e.value));
            u16(0);
        } else {
            u32(e.value);
        }
    }
    u32(0);
    return out;
}

// "Exif\0\0" and a first directory holding only the Orientation tag.
inline std::vector<std::uint8_t> exif_payload_with_orientation(std::uint16_t orientation) {
    std::vector<std::uint8_t> out = {'E', 'x', 'i', 'f', 0, 0};
    const auto tiff = exif_tiff({{274, 3, 1, orientation}});
    out.insert(out.end(), tiff.begin(), tiff.end());
    return out;
}

// A PNG chunk with its length and CRC.
inline std::vector<std::uint8_t> png_chunk(std::string_view type,
                                           const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> out;
    put_be32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    put_be32(out, static_cast<std::uint32_t>(
                      crc32(crc32(0, out.data() + 4, 4), data.data(), static_cast<uInt>(data.size()))));
    return out;
}

// `chunk` inserted into a PNG right after its IHDR chunk (before any image data).
inline std::vector<std::uint8_t> with_chunk_after_ihdr(std::vector<std::uint8_t> png,
                                                       const std::vector<std::uint8_t>& chunk) {
    png.insert(png.begin() + 33, chunk.begin(), chunk.end());
    return png;
}

inline std::vector<std::uint8_t> zlib_compressed(const std::vector<std::uint8_t>& bytes) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<std::uint8_t> out(size);
    compress(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()));
    out.resize(size);
    return out;
}

// iCCP chunk data: the name, NUL, compression method 0 and the zlib stream of `profile`.
inline std::vector<std::uint8_t> iccp_data(std::string_view name,
                                           const std::vector<std::uint8_t>& profile) {
    std::vector<std::uint8_t> out(name.begin(), name.end());
    out.insert(out.end(), {0, 0});
    const auto stream = zlib_compressed(profile);
    out.insert(out.end(), stream.begin(), stream.end());
    return out;
}

} // namespace brivanta::image::testing
