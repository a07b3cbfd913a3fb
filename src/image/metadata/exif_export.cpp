/*
 * Builds a fresh EXIF block from the fields kept in a summary plus six fields that describe the
 * exported image. The kept fields are checked first, the new ones added, and both lists sorted and
 * searched for duplicates; only then are the sizes known and the block allocated and written.
 * directory_size and write_directory must agree on the layout, because the first decides the
 * buffer size and the Exif directory's offset that the second relies on.
 */
#include "image/metadata/exif_export.hpp"

#include <algorithm>
#include <cstring>

#include "image/metadata/exif_extract.hpp"

namespace brivanta::image {

namespace {

constexpr std::uint16_t kShort = 3;
constexpr std::uint16_t kLong = 4;
constexpr std::uint16_t kUndefined = 7;
constexpr std::uint16_t kExifPointer = 34665;
// The block stays below what one JPEG APP1 segment can carry.
constexpr std::size_t kMaxBlockBytes = 65'528;

core::Error range_error() {
    return core::Error::bad_input({"EXIF目录或数据范围无效", "Invalid EXIF directory or data range"});
}

ExifField field_of(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::vector<std::uint8_t> value) {
    return {tag, type, count, std::move(value)};
}

std::vector<std::uint8_t> le16(std::uint16_t v) { return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)}; }
std::vector<std::uint8_t> le32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 24)};
}

void put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v) { std::memcpy(out.data() + at, le16(v).data(), 2); }
void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) { std::memcpy(out.data() + at, le32(v).data(), 4); }

// The bytes of one directory and its out-of-line values, starting at `start` within the block.
std::size_t directory_size(const std::vector<ExifField>& fields) {
    // Two bytes of entry count, 12 per entry and 4 for the next-directory link; values over 4
    // bytes follow, padded to even length. Two fields, one of 2 bytes and one of 5, take 2 + 24 +
    // 4 + 6 = 36.
    std::size_t size = 2 + 12 * fields.size() + 4;
    for (const auto& f : fields) {
        if (f.value.size() > 4) size += f.value.size() + (f.value.size() & 1);
    }
    return size;
}

// The buffer must already hold directory_size(fields) bytes from start on, and be zeroed: padding
// bytes and the unused part of short inline values are not written here.
void write_directory(std::vector<std::uint8_t>& out, std::size_t start, const std::vector<ExifField>& fields) {
    put16(out, start, static_cast<std::uint16_t>(fields.size()));
    // Out-of-line values begin right after the link, and data moves on by the padded length so
    // that each offset stays even when start is even.
    std::size_t data = start + 2 + 12 * fields.size() + 4;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto& f = fields[i];
        const std::size_t entry = start + 2 + 12 * i;
        put16(out, entry, f.tag);
        put16(out, entry + 2, f.type);
        put32(out, entry + 4, f.count);
        if (f.value.size() <= 4) {
            std::memcpy(out.data() + entry + 8, f.value.data(), f.value.size());
        } else {
            // Offsets count from the start of the block, not of the directory.
            put32(out, entry + 8, static_cast<std::uint32_t>(data));
            std::memcpy(out.data() + data, f.value.data(), f.value.size());
            data += f.value.size() + (f.value.size() & 1);
        }
    }
    put32(out, start + 2 + 12 * fields.size(), 0);  // no next IFD
}

}  // namespace

Result<std::vector<std::uint8_t>> rebuild_exif_for_export(const ExifSummary& summary, std::uint32_t width,
                                                          std::uint32_t height, bool builtin_profile,
                                                          const core::CancelToken& cancel) {
    if (cancel.is_cancelled()) return core::Error(core::ErrorKind::cancelled, {"EXIF处理已取消", "EXIF processing canceled"});
    if (width == 0 || height == 0) return range_error();
    std::vector<ExifField> ifd0;
    std::vector<ExifField> exif;
    for (const auto* kept : {&summary.ifd0, &summary.exif}) {
        for (const auto& f : *kept) {
            const std::size_t unit = exif_type_size(f.type);
            // A kept field must have a known type and exactly count × unit bytes, multiplied in 64
            // bits so a large count cannot wrap. The listed tags are refused because they are
            // written afresh below, and a kept copy would clash.
            if (unit == 0 || f.count == 0 || std::uint64_t{f.count} * unit != f.value.size() ||
                f.tag == 274 || f.tag == kExifPointer || f.tag == 36864 || f.tag == 40961 ||
                f.tag == 40962 || f.tag == 40963)
                return range_error();
        }
    }
    ifd0 = summary.ifd0;
    exif = summary.exif;
    ifd0.push_back(field_of(274, kShort, 1, le16(1)));
    // The value is a placeholder: the Exif offset depends on the size of IFD0. It already has its
    // final 4 bytes, so filling it in later leaves that size unchanged.
    ifd0.push_back(field_of(kExifPointer, kLong, 1, le32(0)));
    exif.push_back(field_of(36864, kUndefined, 4, {'0', '2', '3', '2'}));
    exif.push_back(field_of(40961, kShort, 1, le16(builtin_profile ? 1 : 0xFFFF)));
    exif.push_back(field_of(40962, kLong, 1, le32(width)));
    exif.push_back(field_of(40963, kLong, 1, le32(height)));
    const auto by_tag = [](const ExifField& a, const ExifField& b) { return a.tag < b.tag; };
    // TIFF requires the entries of a directory in ascending tag order; sorting also puts equal
    // tags side by side for the duplicate check.
    std::sort(ifd0.begin(), ifd0.end(), by_tag);
    std::sort(exif.begin(), exif.end(), by_tag);
    for (const auto* list : {&ifd0, &exif}) {
        if (std::adjacent_find(list->begin(), list->end(), [](const auto& a, const auto& b) { return a.tag == b.tag; }) !=
            list->end())
            return range_error();
    }
    // The 8-byte header comes first, then IFD0 with its values, then the Exif directory.
    const std::size_t exif_start = 8 + directory_size(ifd0);
    const std::size_t total = exif_start + directory_size(exif);
    // This limit also keeps the narrowing of offsets to 32 bits and of entry counts to 16 bits
    // lossless.
    if (total >= kMaxBlockBytes) return range_error();
    for (auto& f : ifd0) {
        if (f.tag == kExifPointer) f.value = le32(static_cast<std::uint32_t>(exif_start));
    }
    std::vector<std::uint8_t> out;
    try {
        out.assign(total, 0);
    } catch (const std::bad_alloc&) {
        return core::Error::io({"EXIF字段分配失败", "EXIF field allocation failed"});
    }
    // The TIFF header: little-endian mark, the number 42 and the offset of IFD0, which directly
    // follows.
    out[0] = 'I';
    out[1] = 'I';
    put16(out, 2, 42);
    put32(out, 4, 8);
    write_directory(out, 8, ifd0);
    write_directory(out, exif_start, exif);
    if (cancel.is_cancelled()) return core::Error(core::ErrorKind::cancelled, {"EXIF处理已取消", "EXIF processing canceled"});
    return out;
}

}  // namespace brivanta::image
