/*
 * Walks a PNG, JPEG or WebP file held in memory, gathers facts about its header, colour profile
 * and EXIF data, and lists the byte edits that would strip metadata from it.
 * read_container_metadata picks the walk from the leading bytes; that walk steps from one chunk or
 * segment to the next and fills a shared ContainerMetadata. Edits are recorded, not applied, so
 * the file bytes stay as they are. Range faults, exceeded limits and cancellation end the walk
 * with an error, whereas repeated or misnumbered profile parts are kept as a status in the facts.
 */
#include "image/decode/container_metadata.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "image/codecs/decoder.hpp"
#include "image/decode/decoded_image.hpp"

namespace brivanta::image {

namespace {

using core::Error;

constexpr std::uint64_t kMaxContainerParts = 4096;
constexpr std::size_t kSearchWindow = 65'536;
constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

Error range_error() {
    return Error::bad_input(
        {"图片容器元数据范围无效", "Invalid image container metadata range"});
}

Error parts_error() {
    return Error::budget(
        {"图片容器项目超过4096项上限", "Image container exceeds the 4096-part limit"});
}

// The running sums every walk keeps against its limits.
class WalkCounters {
public:
    core::Result<void> count_part() {
        if (++parts_ > kMaxContainerParts) return parts_error();
        return {};
    }
    core::Result<void> add_metadata(std::uint64_t bytes) {
        metadata_ += bytes;
        if (metadata_ > kMaxImageMetadataBytes) return metadata_limit_error();
        return {};
    }

private:
    std::uint64_t parts_ = 0;
    std::uint64_t metadata_ = 0;
};

ImageSourceFacts starting_facts() {
    ImageSourceFacts facts;
    facts.icc_status = IccReadStatus::Absent;
    facts.exif_status = ExifReadStatus::Absent;
    return facts;
}

// Passes on whether an EXIF block was recorded earlier in this file, and changes the result after
// the payload has been accepted, so a refusal leaves the facts as they were.
core::Result<void> record_exif(ContainerMetadata& result, std::span<const std::uint8_t> payload,
                               const core::CancelToken& cancel) {
    BRIVANTA_TRY(ExifPayloadFacts exif,
                 record_exif_payload(result.facts.exif_status == ExifReadStatus::Present, payload,
                                     cancel));
    result.facts.orientation = exif.orientation;
    result.facts.exif_status = ExifReadStatus::Present;
    result.facts.exif_lengths = std::pair{exif.tiff_length, exif.full_length};
    result.supported_exif = std::move(exif.supported);
    return {};
}

void remove_range(ContainerMetadata& result, std::uint64_t begin, std::uint64_t end) {
    result.edits.push_back({begin, end - begin, {}});
}

// Clears the length and bytes an earlier chunk may have stored, so that a Malformed status does
// not sit beside a usable profile. The edits and the stored byte count stay.
void drop_profile_as_malformed(ContainerMetadata& result) {
    result.facts.icc_status = IccReadStatus::Malformed;
    result.facts.icc_length.reset();
    result.profile.reset();
}

SourceColorModel png_color_model(std::uint8_t color_type) {
    switch (color_type) {
    case 0:
    case 4: return SourceColorModel::Grey;
    case 2:
    case 6: return SourceColorModel::Rgb;
    case 3: return SourceColorModel::Indexed;
    default: return SourceColorModel::Other;
    }
}

// Whether the four bytes at `at` are the chunk type or FourCC `type`.
bool fourcc_is(std::span<const std::uint8_t> file, std::uint64_t at, const char (&type)[5]) {
    return std::memcmp(file.data() + at, type, 4) == 0;
}

core::Result<void> walk_png(std::span<const std::uint8_t> file, ContainerMetadata& result,
                            const core::CancelToken& cancel) {
    if (file.size() < 9) return range_error();
    WalkCounters counters;
    bool image_data_seen = false;
    std::uint64_t p = 8;
    for (;;) {
        BRIVANTA_TRY_VOID(check_metadata_cancelled(cancel));
        if (p + 8 > file.size()) return range_error();
        const std::uint64_t length = read_be32(file, p);
        const bool is_idat = fourcc_is(file, p + 4, "IDAT");
        const bool is_fdat = fourcc_is(file, p + 4, "fdAT");
        // Image data chunks are left out of the count, since a large picture may be split into
        // more than 4096 of them.
        if (!is_idat && !is_fdat) BRIVANTA_TRY_VOID(counters.count_part());
        // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC: an IHDR at 8 with
        // 13 data bytes ends at 33. The 32-bit length is held in 64 bits, so the sum cannot wrap.
        const std::uint64_t end = p + length + 12;
        if (end > file.size()) return range_error();
        const bool is_ihdr = fourcc_is(file, p + 4, "IHDR");
        const bool is_iend = fourcc_is(file, p + 4, "IEND");
        if (!is_ihdr && !is_idat && !is_fdat && !is_iend && !fourcc_is(file, p + 4, "PLTE"))
            BRIVANTA_TRY_VOID(counters.add_metadata(length));
        const auto data = file.subspan(p + 8, length);
        // Holds both ways: the chunk at 8 must be IHDR, and an IHDR anywhere else is refused. The
        // length of 13 makes the reads of data[8] and data[9] valid.
        if ((p == 8) != is_ihdr || (is_ihdr && length != 13)) return range_error();
        if (is_ihdr) {
            result.facts.header_facts_read = true;
            result.facts.bit_depth = data[8];
            result.facts.color_model = png_color_model(data[9]);
        } else if (is_idat) {
            image_data_seen = true;
        } else if (is_iend) {
            // IEND is the sole successful way out: it must be empty, end exactly at the file's
            // last byte and follow at least one IDAT.
            if (length != 0 || end != file.size() || !image_data_seen) return range_error();
            return {};
        } else if (fourcc_is(file, p + 4, "eXIf")) {
            static constexpr std::uint8_t kType[] = {'e', 'X', 'I', 'f'};
            BRIVANTA_TRY(const std::uint32_t crc, crc32_chunks({kType, data}, cancel));
            if (crc != read_be32(file, p + 8 + length))
                return Error::bad_input({"EXIF校验失败", "EXIF checksum mismatch"});
            BRIVANTA_TRY_VOID(record_exif(result, data, cancel));
            remove_range(result, p, end);
        } else if (fourcc_is(file, p + 4, "iCCP")) {
            remove_range(result, p, end);
            result.facts.icc_stored_bytes += length;
            // A profile is read while the status is still Absent and before any IDAT. A repeated
            // or late chunk is still removed and added to the stored bytes, but it voids whatever
            // profile was found before.
            if (result.facts.icc_status == IccReadStatus::Absent && !image_data_seen) {
                BRIVANTA_TRY(IccpChunkResult iccp,
                             read_iccp_chunk(data, read_be32(file, p + 8 + length), cancel));
                result.facts.icc_status = iccp.status;
                if (iccp.profile_found) result.facts.icc_length = iccp.profile_length;
                result.profile = std::move(iccp.profile);
            } else {
                drop_profile_as_malformed(result);
            }
        } else if (fourcc_is(file, p + 4, "tEXt") || fourcc_is(file, p + 4, "zTXt") ||
                   fourcc_is(file, p + 4, "iTXt")) {
            remove_range(result, p, end);
        }
        if (end == file.size()) return range_error();
        p = end;
    }
}

// One APP2 "ICC_PROFILE" part: its place in the sequence and its data.
struct IccPart {
    std::uint8_t sequence = 0;
    std::uint8_t declared_count = 0;
    std::span<const std::uint8_t> data;
};

// The parts in sequence order, as ICC.1 Annex B numbers them, or a malformed or too-large status.
core::Result<void> assemble_jpeg_profile(ContainerMetadata& result,
                                         const std::vector<IccPart>& parts, std::uint64_t total,
                                         const core::CancelToken& cancel) {
    result.facts.icc_length = total;
    if (total > kMaxIccProfileBytes) {
        result.facts.icc_status = IccReadStatus::TooLarge;
        return {};
    }
    if (result.facts.icc_status == IccReadStatus::Malformed) return {};
    const std::size_t n = parts.size();
    // Indexed by sequence number; slot 0 stays empty because numbering starts at 1. The pointers
    // refer into parts, which must not change until the copy is done.
    std::array<const IccPart*, 256> slots{};
    if (n < 1 || n > 255) {
        result.facts.icc_status = IccReadStatus::Malformed;
        return {};
    }
    for (const IccPart& part : parts) {
        BRIVANTA_TRY_VOID(check_metadata_cancelled(cancel));
        // With n parts, numbers from 1 to n and no repeats, each slot from 1 to n ends up filled,
        // so the copy below never meets a null. For three parts the order 1, 3, 2 is accepted,
        // while 1, 1, 3 or a declared count of 4 is malformed.
        if (part.sequence < 1 || part.sequence > n || part.declared_count != n ||
            slots[part.sequence] != nullptr) {
            result.facts.icc_status = IccReadStatus::Malformed;
            return {};
        }
        slots[part.sequence] = &part;
    }
    std::vector<std::uint8_t> profile;
    try {
        profile.reserve(total);
    } catch (const std::bad_alloc&) {
        return icc_allocation_error();
    }
    for (std::size_t s = 1; s <= n; ++s) {
        BRIVANTA_TRY_VOID(check_metadata_cancelled(cancel));
        profile.insert(profile.end(), slots[s]->data.begin(), slots[s]->data.end());
    }
    result.facts.icc_status = IccReadStatus::Present;
    result.profile = std::move(profile);
    return {};
}

// C4, C8 and CC lie inside the range but are not frame headers: they are the Huffman table marker,
// a reserved one and the arithmetic conditioning marker.
bool is_jpeg_frame_marker(std::uint8_t marker) {
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

SourceColorModel jpeg_color_model(std::uint8_t components) {
    switch (components) {
    case 1: return SourceColorModel::Grey;
    case 3: return SourceColorModel::Rgb;
    case 4: return SourceColorModel::Cmyk;
    default: return SourceColorModel::Other;
    }
}

// The position of the next FF byte from `p` in a scan's entropy-coded data.
core::Result<std::uint64_t> find_next_marker_byte(std::span<const std::uint8_t> file,
                                                  std::uint64_t p,
                                                  const core::CancelToken& cancel) {
    while (p < file.size()) {
        BRIVANTA_TRY_VOID(check_metadata_cancelled(cancel));
        const auto window = file.subspan(p, std::min<std::uint64_t>(kSearchWindow, file.size() - p));
        const auto found = std::find(window.begin(), window.end(), std::uint8_t{0xff});
        if (found != window.end()) return p + static_cast<std::uint64_t>(found - window.begin());
        p += window.size();
    }
    return range_error();
}

core::Result<void> walk_jpeg(std::span<const std::uint8_t> file, ContainerMetadata& result,
                             const core::CancelToken& cancel) {
    WalkCounters counters;
    std::vector<IccPart> icc_parts;
    std::uint64_t icc_total = 0;
    bool in_scan = false;
    bool frame_seen = false;
    std::uint64_t p = 2;
    for (;;) {
        if (p >= file.size()) return range_error();
        BRIVANTA_TRY_VOID(check_metadata_cancelled(cancel));
        if (in_scan) {
            BRIVANTA_TRY(p, find_next_marker_byte(file, p, cancel));
        }
        if (file[p] != 0xff) return range_error();
        std::uint64_t m = p + 1;
        // A marker may be preceded by extra FF fill bytes. p stays on the first of them, so
        // removing a segment from p takes its fill bytes too.
        while (m < file.size() && file[m] == 0xff) {
            if ((m - p) % kSearchWindow == 0) BRIVANTA_TRY_VOID(check_metadata_cancelled(cancel));
            ++m;
        }
        if (m >= file.size()) return range_error();
        const std::uint8_t marker = file[m];
        // These carry no length field: restart markers, 01, and inside a scan FF 00, which stands
        // for a data byte of FF. in_scan is left as it is, and the continue comes before
        // count_part so that a long scan does not use up the part limit.
        if ((marker >= 0xd0 && marker <= 0xd7) || marker == 0x01 || (marker == 0x00 && in_scan)) {
            p = m + 1;
            continue;
        }
        BRIVANTA_TRY_VOID(counters.count_part());
        if (marker == 0x00 || marker == 0xd8) return range_error();
        if (marker == 0xd9) {
            // Profile parts may come in any order, so they are joined when the end marker is
            // reached. A nonzero stored byte count shows that at least one part was met, well
            // formed or not. Bytes after the end marker are not examined.
            if (result.facts.icc_stored_bytes != 0)
                BRIVANTA_TRY_VOID(assemble_jpeg_profile(result, icc_parts, icc_total, cancel));
            return {};
        }
        if (m + 3 > file.size()) return range_error();
        const std::uint64_t length = read_be16(file, m + 1);
        if (length < 2 || m + 1 + length > file.size()) return range_error();
        // The length field counts its own two bytes but not the marker: with the marker byte at 21
        // and a length of 16, the payload is the 14 bytes from 24 and the segment ends at 38.
        const std::uint64_t segment_end = m + 1 + length;
        const auto payload = file.subspan(m + 3, length - 2);
        if ((marker >= 0xe0 && marker <= 0xef) || marker == 0xfe)
            BRIVANTA_TRY_VOID(counters.add_metadata(payload.size()));
        if (marker == 0xe1 && starts_with(payload, "Exif")) {
            if (payload.size() < 6 || payload[4] != 0 || payload[5] != 0)
                return Error::bad_input({"EXIF标识无效", "Invalid EXIF signature"});
            BRIVANTA_TRY_VOID(record_exif(result, payload, cancel));
            remove_range(result, p, segment_end);
        } else if (marker == 0xe2 && starts_with(payload, "ICC_PROFILE")) {
            result.facts.icc_stored_bytes += payload.size();
            remove_range(result, p, segment_end);
            // The identifier with its closing zero takes 12 bytes, then come the sequence number
            // and the count, so 15 bytes is the shortest part that carries data. A bad part marks
            // the profile malformed without stopping the walk.
            if (payload.size() < 15 || payload[11] != 0) {
                result.facts.icc_status = IccReadStatus::Malformed;
            } else {
                icc_parts.push_back({payload[12], payload[13], payload.subspan(14)});
                icc_total += payload.size() - 14;
            }
        } else if (is_jpeg_frame_marker(marker)) {
            if (frame_seen || payload.size() < 6 || payload.size() != 6 + 3ULL * payload[5])
                return range_error();
            frame_seen = true;
            result.facts.header_facts_read = true;
            result.facts.bit_depth = payload[0];
            result.facts.color_model = jpeg_color_model(payload[5]);
        }
        // After SOS (DA) entropy-coded data follows, and a DNL segment (DC) inside a scan keeps
        // that state. Any other segment clears it, so a marker must then follow directly until the
        // next SOS.
        in_scan = marker == 0xda || (marker == 0xdc && in_scan);
        p = segment_end;
    }
}

constexpr std::uint8_t kVp8xIccFlag = 0x20;
constexpr std::uint8_t kVp8xExifFlag = 0x08;

core::Result<void> walk_webp(std::span<const std::uint8_t> file, ContainerMetadata& result,
                             const core::CancelToken& cancel) {
    // The stored RIFF size leaves out the first 8 bytes, so a file of 1000 bytes must hold 992.
    // Trailing bytes are thereby refused.
    if (std::uint64_t{read_le32(file, 4)} + 8 != file.size()) return range_error();
    result.facts.header_facts_read = true;
    result.facts.bit_depth = 8;
    result.facts.color_model = SourceColorModel::Rgb;
    WalkCounters counters;
    std::optional<std::uint8_t> vp8x_flags;
    std::uint64_t removed = 0;
    std::uint64_t chunk_number = 0;
    for (std::uint64_t p = 12; p < file.size();) {
        BRIVANTA_TRY_VOID(check_metadata_cancelled(cancel));
        if (++chunk_number > kMaxContainerParts) return parts_error();
        if (p + 8 > file.size()) return range_error();
        const std::uint64_t size = read_le32(file, p + 4);
        // Odd payloads take one padding byte outside the stated size: a size of 5 at p ends at p +
        // 14.
        const std::uint64_t end = p + 8 + size + (size & 1);
        if (end > file.size()) return range_error();
        const auto payload = file.subspan(p + 8, size);
        if (fourcc_is(file, p, "ALPH") || fourcc_is(file, p, "ANMF") ||
            fourcc_is(file, p, "VP8 ") || fourcc_is(file, p, "VP8L")) {
            p = end;
            continue;
        }
        BRIVANTA_TRY_VOID(counters.add_metadata(size));
        if (fourcc_is(file, p, "EXIF")) {
            BRIVANTA_TRY_VOID(record_exif(result, payload, cancel));
            remove_range(result, p, end);
            removed += end - p;
        } else if (fourcc_is(file, p, "VP8X")) {
            if (chunk_number != 1 || size != 10) return range_error();
            vp8x_flags = payload[0];
            if ((payload[0] & (kVp8xIccFlag | kVp8xExifFlag)) != 0) {
                // 0xd7 clears 0x20 and 0x08 and keeps the other bits, so flags of 0x3c become
                // 0x14. One byte replaces one byte, which is why this edit does not add to
                // removed.
                const auto cleared = static_cast<std::uint8_t>(payload[0] & 0xd7);
                result.edits.push_back({p + 8, 1, {cleared}});
            }
        } else if (fourcc_is(file, p, "ICCP")) {
            remove_range(result, p, end);
            result.facts.icc_stored_bytes += size;
            removed += end - p;
            if (result.facts.icc_status != IccReadStatus::Absent) {
                drop_profile_as_malformed(result);
            } else if (size > kMaxIccProfileBytes) {
                result.facts.icc_status = IccReadStatus::TooLarge;
                result.facts.icc_length = size;
            } else if (size > 0) {
                BRIVANTA_TRY(result.profile, copy_icc_bytes(payload, cancel));
                result.facts.icc_status = IccReadStatus::Present;
                result.facts.icc_length = size;
            } else {
                result.facts.icc_status = IccReadStatus::Malformed;
            }
        }
        p = end;
    }
    // The flags are compared with what was found once the loop is over. Declared but missing EXIF
    // fails the file, while a missing profile is recorded as malformed.
    if (vp8x_flags && (*vp8x_flags & kVp8xExifFlag) != 0 &&
        result.facts.exif_status != ExifReadStatus::Present)
        return Error::bad_input({"WebP声明的EXIF缺失", "Declared WebP EXIF is missing"});
    if (vp8x_flags && (*vp8x_flags & kVp8xIccFlag) != 0 &&
        result.facts.icc_status == IccReadStatus::Absent)
        result.facts.icc_status = IccReadStatus::Malformed;
    if (removed != 0) {
        // A 1000-byte file that loses 120 bytes gets 1000 - 120 - 8 = 872, written low byte first
        // as 68 03 00 00. Padding bytes are part of removed, so the value matches the edited file.
        const auto size = static_cast<std::uint32_t>(file.size() - removed - 8);
        ViewEdit riff_size{4, 4, {}};
        for (int shift = 0; shift < 32; shift += 8)
            riff_size.replacement.push_back(static_cast<std::uint8_t>(size >> shift));
        // The RIFF size comes before every other edit in the file.
        result.edits.insert(result.edits.begin(), std::move(riff_size));
    }
    return {};
}

} // namespace

core::Result<ContainerMetadata> read_container_metadata(std::span<const std::uint8_t> file,
                                                        const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_metadata_cancelled(cancel));
    if (file.size() > kDecodeCeiling)
        return Error::budget(
            {"图片文件超过256MiB上限", "Image file exceeds the 256 MiB input limit"});
    ContainerMetadata result;
    const bool png =
        file.size() >= 8 && std::equal(std::begin(kPngSignature), std::end(kPngSignature), file.begin());
    const bool jpeg = file.size() >= 2 && file[0] == 0xff && file[1] == 0xd8;
    const bool webp = file.size() >= 12 && starts_with(file, "RIFF") &&
                      std::memcmp(file.data() + 8, "WEBP", 4) == 0;
    if (!png && !jpeg && !webp) return result;
    result.facts = starting_facts();
    // The three signatures differ in their first byte, so at most one walk runs.
    if (png) BRIVANTA_TRY_VOID(walk_png(file, result, cancel));
    if (jpeg) BRIVANTA_TRY_VOID(walk_jpeg(file, result, cancel));
    if (webp) BRIVANTA_TRY_VOID(walk_webp(file, result, cancel));
    return result;
}

} // namespace brivanta::image
