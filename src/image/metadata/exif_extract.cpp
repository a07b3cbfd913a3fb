/*
 * Reads an untrusted EXIF block and keeps a small whitelist of its fields as an ExifSummary.
 * extract_supported_exif checks the header, has read_directory turn IFD0 and then the Exif
 * directory into bounds-checked entries, and passes each through one Filter, which validates the
 * form of the values and copies them out in little-endian order. A structural fault rejects the
 * whole block, while a field that is merely unlisted or badly formed is dropped and counted.
 * attach_supported_exif then stores either the summary or the reason there is none.
 */
#include "image/metadata/exif_extract.hpp"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "image/byte_order.hpp"

namespace brivanta::image {

namespace {

using core::Error;
using Bytes = std::span<const std::uint8_t>;

// The TIFF header alone takes 8 bytes: byte-order mark, the number 42 and the first directory's
// offset.
constexpr std::size_t kMinBlock = 8;
constexpr std::size_t kMaxBlock = 262'144;
constexpr std::uint16_t kMaxEntries = 256;
// Counts value bytes over both directories together.
constexpr std::uint64_t kMaxKeptBytes = 32'768;
constexpr std::uint64_t kMaxAttachedBytes = 262'144;

constexpr std::uint16_t kAscii = 2;
constexpr std::uint16_t kShort = 3;
constexpr std::uint16_t kLong = 4;
constexpr std::uint16_t kRational = 5;
constexpr std::uint16_t kSignedRational = 10;

constexpr std::uint16_t kExifPointer = 34665;
constexpr std::uint16_t kDateTimeOriginal = 36867;
constexpr std::uint16_t kOffsetTimeOriginal = 36881;
constexpr std::uint16_t kSubSecTimeOriginal = 37521;
constexpr std::uint16_t kRightsNotice = 33432;

Error range_error() {
    return Error::bad_input({"EXIF目录或数据范围无效", "Invalid EXIF directory or data range"});
}

Error allocation_error() {
    return Error::budget({"EXIF字段分配失败", "EXIF field allocation failed"});
}

// Called at the start of each directory and between entries, so a cancel takes effect without
// waiting for the whole block.
core::Result<void> probe(const core::CancelToken& cancel) {
    if (cancel.is_cancelled())
        return Error{core::ErrorKind::cancelled, {"EXIF处理已取消", "EXIF processing canceled"}};
    return {};
}

// The block's numbers in its own byte order.
struct TiffReader {
    Bytes bytes;
    bool little;

    std::uint16_t u16(std::size_t at) const {
        return little ? read_le16(bytes, at) : read_be16(bytes, at);
    }
    std::uint32_t u32(std::size_t at) const {
        return little ? read_le32(bytes, at) : read_be32(bytes, at);
    }
};

// One directory entry. The value is a view into the block, still in the block's byte order, so the
// block must outlive it.
struct Entry {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    Bytes value;
};

// start and end bound the entry table with its count and link as a half-open range; out-of-line
// values lie outside that account.
struct Directory {
    std::vector<Entry> entries;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint32_t next = 0;
};

// Checks the table's bounds before reading entries and each value's bounds before taking a view,
// so later steps can index values by their length alone.
core::Result<Directory> read_directory(const TiffReader& tiff, std::uint64_t offset,
                                       const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(probe(cancel));
    const std::uint64_t size = tiff.bytes.size();
    // Offsets are held in 64 bits, so adding to one near the 32-bit maximum cannot wrap past this
    // check. Offsets below 8 would point into the header.
    if (offset < 8 || offset + 2 > size) return range_error();
    const std::size_t at = static_cast<std::size_t>(offset);
    const std::uint16_t count = tiff.u16(at);
    if (count > kMaxEntries)
        return Error::bad_input({"EXIF每目录最多256个标签", "EXIF directory exceeds 256 tags"});
    // The 6 covers the 2-byte count and the 4-byte link. Three entries at offset 8 need 8 + 36 + 6
    // = 50 bytes.
    if (offset + 12 * std::uint64_t{count} + 6 > size) return range_error();
    Directory directory;
    try {
        directory.entries.reserve(count);
    } catch (const std::bad_alloc&) {
        return allocation_error();
    }
    for (std::uint16_t i = 0; i < count; ++i) {
        BRIVANTA_TRY_VOID(probe(cancel));
        const std::size_t entry = at + 2 + 12 * std::size_t{i};
        Entry read{tiff.u16(entry), tiff.u16(entry + 2), tiff.u32(entry + 4), {}};
        // A linear search is enough with at most 256 entries. Unique tags let the later lookups by
        // tag take the first match.
        if (std::ranges::any_of(directory.entries,
                                [&](const Entry& seen) { return seen.tag == read.tag; })) {
            return Error::bad_input({"EXIF目录含重复标签", "Duplicate EXIF directory tag"});
        }
        const std::size_t unit = exif_type_size(read.type);
        // An unknown type gives no length to check, so it rejects the block even if the tag would
        // have been dropped anyway.
        if (unit == 0) return range_error();
        const std::uint64_t length = std::uint64_t{read.count} * unit;
        // Values of up to 4 bytes sit in the entry itself; longer ones leave an offset there.
        if (length > 4) {
            const std::uint64_t value_at = tiff.u32(entry + 8);
            // Subtracting after value_at is known to be within size avoids a sum. With size 100
            // and value_at 90, a length of 10 passes and 11 fails.
            if (value_at < 8 || value_at > size || length > size - value_at) return range_error();
            read.value = tiff.bytes.subspan(static_cast<std::size_t>(value_at),
                                            static_cast<std::size_t>(length));
        } else {
            read.value = tiff.bytes.subspan(entry + 8, static_cast<std::size_t>(length));
        }
        directory.entries.push_back(read);
    }
    directory.start = offset;
    directory.end = offset + 12 * std::uint64_t{count} + 6;
    directory.next = tiff.u32(at + 2 + 12 * std::size_t{count});
    return directory;
}

bool is_text_byte(std::uint8_t byte) {
    return (byte >= 0x20 && byte <= 0x7e) || byte == '\t' || byte == '\n' || byte == '\r';
}

// ASCII of 1 to 4096 bytes ending in NUL, printable before it; the rights notice may hold one NUL
// inside (between its photographer and editor parts).
bool is_text(const Entry& entry, bool one_inner_nul) {
    if (entry.type != kAscii || entry.count < 1 || entry.count > 4'096) return false;
    // The count check above ensures there is a last byte to look at.
    if (entry.value.back() != 0) return false;
    int inner_nuls = 0;
    for (std::size_t i = 0; i + 1 < entry.value.size(); ++i) {
        // Only the first inner NUL is skipped; a second one falls through to is_text_byte, which
        // refuses it.
        if (entry.value[i] == 0 && one_inner_nul && ++inner_nuls == 1) continue;
        if (!is_text_byte(entry.value[i])) return false;
    }
    return true;
}

// The caller must make sure that the range lies inside text. On failure value may hold the digits
// read so far.
bool digits(Bytes text, std::size_t from, std::size_t count, int& value) {
    value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// Takes the 19 characters of YYYY:MM:DD HH:MM:SS and a NUL, and only dates that exist in the
// calendar.
bool is_date_time(const Entry& entry) {
    if (entry.type != kAscii || entry.count != 20) return false;
    const Bytes t = entry.value;
    if (t[4] != ':' || t[7] != ':' || t[10] != ' ' || t[13] != ':' || t[16] != ':' || t[19] != 0)
        return false;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!digits(t, 0, 4, year) || !digits(t, 5, 2, month) || !digits(t, 8, 2, day) ||
        !digits(t, 11, 2, hour) || !digits(t, 14, 2, minute) || !digits(t, 17, 2, second)) {
        return false;
    }
    // The month must be checked before it indexes kDays below. Year 0 is refused, which also drops
    // the all-zero date.
    if (year == 0 || month < 1 || month > 12 || hour > 23 || minute > 59 || second > 59)
        return false;
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2024 and 2000 are leap years, 1900 is not, so 2024:02:29 passes and 1900:02:29 fails.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int days = month == 2 && leap ? 29 : kDays[month - 1];
    return day >= 1 && day <= days;
}

// Six characters and a NUL, such as +08:00, with hours up to 23 and minutes up to 59.
bool is_time_offset(const Entry& entry) {
    if (entry.type != kAscii || entry.count != 7) return false;
    const Bytes t = entry.value;
    int hours = 0, minutes = 0;
    return (t[0] == '+' || t[0] == '-') && digits(t, 1, 2, hours) && hours <= 23 && t[3] == ':' &&
           digits(t, 4, 2, minutes) && minutes <= 59 && t[6] == 0;
}

// One to 16 digits and the closing NUL.
bool is_sub_seconds(const Entry& entry) {
    if (entry.type != kAscii || entry.count < 2 || entry.count > 17) return false;
    return entry.value.back() == 0 &&
           std::ranges::all_of(entry.value.first(entry.value.size() - 1),
                               [](std::uint8_t byte) { return byte >= '0' && byte <= '9'; });
}

// The second half is the denominator: 1/250 passes, 1/0 does not. The test for zero works for
// signed values too, since zero has the same bits.
bool is_fraction(const Entry& entry, std::uint16_t type, const TiffReader& tiff) {
    if (entry.type != type || entry.count != 1) return false;
    const TiffReader value{entry.value, tiff.little};
    return value.u32(4) != 0;
}

bool is_short(const Entry& entry) { return entry.type == kShort && entry.count == 1; }

// Whether the entry is on the directory's whitelist with the form EXIF requires.
bool passes(const Entry& entry, bool exif_directory, const TiffReader& tiff) {
    if (!exif_directory) {
        switch (entry.tag) {
        case 270: case 271: case 272: case 315:
            return is_text(entry, false);
        case kRightsNotice:
            return is_text(entry, true);
        default:
            return false;
        }
    }
    switch (entry.tag) {
    case 33434: case 33437: case 37386:
        return is_fraction(entry, kRational, tiff);
    case 37380:
        return is_fraction(entry, kSignedRational, tiff);
    case 34850: case 34855: case 37383: case 37385:
        return is_short(entry);
    case kDateTimeOriginal:
        return is_date_time(entry);
    case kOffsetTimeOriginal:
        return is_time_offset(entry);
    case kSubSecTimeOriginal:
        return is_sub_seconds(entry);
    case 42035: case 42036:
        return is_text(entry, false);
    default:
        return false;
    }
}

// The value in little-endian order: text as it is, a SHORT's two bytes, a fraction's two halves.
std::vector<std::uint8_t> little_endian_value(const Entry& entry, const TiffReader& tiff) {
    // Offsets in this reader start at the value, not at the block. Only entries that passed the
    // whitelist come here, so the value is long enough for the reads below.
    const TiffReader value{entry.value, tiff.little};
    std::vector<std::uint8_t> out;
    if (entry.type == kShort) {
        append_le(out, value.u16(0), 2);
    } else if (entry.type == kRational || entry.type == kSignedRational) {
        append_le(out, value.u32(0), 4);
        append_le(out, value.u32(4), 4);
    } else {
        out.assign(entry.value.begin(), entry.value.end());
    }
    return out;
}

// One instance serves both directories, so kept_bytes_ applies the byte limit to their sum. It
// holds references, so the reader, summary and token must outlive it.
class Filter {
public:
    Filter(const TiffReader& tiff, ExifSummary& summary, const core::CancelToken& cancel)
        : tiff_(tiff), summary_(summary), cancel_(cancel) {}

    core::Result<void> run(const Directory& directory, bool exif_directory) {
        std::vector<ExifField>& kept = exif_directory ? summary_.exif : summary_.ifd0;
        for (const Entry& entry : directory.entries) {
            BRIVANTA_TRY_VOID(probe(cancel_));
            // These flags are set before the whitelist decides, so the summary records that such
            // data was present although the fields themselves are dropped.
            if (entry.tag == 34853) summary_.gps_seen = true;
            if (entry.tag == 513 || entry.tag == 514) summary_.thumbnail_seen = true;
            if (entry.tag == 37500 || entry.tag == 50341 || entry.tag == 50740)
                summary_.vendor_seen = true;
            if (!passes(entry, exif_directory, tiff_)) {
                ++summary_.not_kept;
                continue;
            }
            ExifField field;
            try {
                field = {entry.tag, entry.type, entry.count, little_endian_value(entry, tiff_)};
                // Reserving inside the try block means the push_back below does not allocate, so
                // running out of memory is reported as an error instead of thrown.
                kept.reserve(kept.size() + 1);
            } catch (const std::bad_alloc&) {
                return allocation_error();
            }
            // The limit is tested before the field is stored. Going over it fails the extraction
            // as a whole rather than returning a shortened list.
            kept_bytes_ += field.value.size();
            if (kept_bytes_ > kMaxKeptBytes) {
                return Error::budget(
                    {"EXIF保留字段超过32KiB", "Retained EXIF fields exceed 32 KiB"});
            }
            kept.push_back(std::move(field));
            ++summary_.kept;
        }
        return {};
    }

private:
    const TiffReader& tiff_;
    ExifSummary& summary_;
    const core::CancelToken& cancel_;
    std::uint64_t kept_bytes_ = 0;
};

} // namespace

core::Result<ExifSummary> extract_supported_exif(Bytes block, const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(probe(cancel));
    if (block.size() < kMinBlock || block.size() > kMaxBlock) return range_error();
    TiffReader tiff{block, block[0] == 'I'};
    // Both mark bytes must agree. tiff guessed the order from the first byte alone, so the mark is
    // tested before any number is read through it.
    const bool marked = (block[0] == 'I' && block[1] == 'I') || (block[0] == 'M' && block[1] == 'M');
    if (!marked || tiff.u16(2) != 42) return range_error();
    const std::uint32_t first = tiff.u32(4);
    BRIVANTA_TRY(const Directory ifd0, read_directory(tiff, first, cancel));
    ExifSummary summary;
    if (ifd0.next != 0) {
        // The linked directory is never parsed; its link is only checked for pointing back to IFD0
        // or lacking room for the 6 bytes of an empty directory. Its presence is taken as a
        // thumbnail.
        if (ifd0.next == first || ifd0.next < 8 || std::uint64_t{ifd0.next} + 6 > block.size())
            return range_error();
        summary.thumbnail_seen = true;
    }
    Filter filter(tiff, summary, cancel);
    BRIVANTA_TRY_VOID(filter.run(ifd0, false));
    const auto pointer = std::ranges::find(ifd0.entries, kExifPointer, &Entry::tag);
    // A pointer of another type or count is ignored, not treated as an error, and the IFD0 fields
    // are still returned.
    if (pointer != ifd0.entries.end() && pointer->type == kLong && pointer->count == 1) {
        const TiffReader value{pointer->value, tiff.little};
        BRIVANTA_TRY(const Directory exif, read_directory(tiff, value.u32(0), cancel));
        // Half-open ranges: with IFD0 at 8 to 50, an Exif directory at 50 is accepted and one at
        // 40 is refused. This also catches a pointer back to IFD0 itself.
        const bool overlaps = exif.start < ifd0.end && ifd0.start < exif.end;
        if (overlaps || exif.next != 0 ||
            std::ranges::find(exif.entries, kExifPointer, &Entry::tag) != exif.entries.end()) {
            return range_error();
        }
        BRIVANTA_TRY_VOID(filter.run(exif, true));
    }
    // Sub-seconds and the time offset only qualify the original date and time.
    if (std::ranges::find(summary.exif, kDateTimeOriginal, &ExifField::tag) == summary.exif.end()) {
        const auto removed = std::erase_if(summary.exif, [](const ExifField& field) {
            return field.tag == kSubSecTimeOriginal || field.tag == kOffsetTimeOriginal;
        });
        // Moving the removed fields from one counter to the other keeps their sum equal to the
        // number of scanned tags.
        summary.kept = static_cast<std::uint16_t>(summary.kept - removed);
        summary.not_kept = static_cast<std::uint16_t>(summary.not_kept + removed);
    }
    BRIVANTA_TRY_VOID(probe(cancel));
    return summary;
}

// Bytes per unit of a TIFF type, or 0 for an unknown one, which the reader and the export both
// treat as invalid.
std::size_t exif_type_size(std::uint16_t type) {
    switch (type) {
    case 1: case 2: case 6: case 7: case 129:
        return 1;
    case 3: case 8:
        return 2;
    case 4: case 9: case 11: case 13:
        return 4;
    case 5: case 10: case 12:
        return 8;
    default:
        return 0;
    }
}

// Counts capacity rather than size, since reserved memory is held too. Two slots in all with
// values of 20 and 8 reserved bytes give 64 + 28 = 92.
std::uint64_t estimate_exif_summary_bytes(const ExifSummary& summary) {
    std::uint64_t bytes = (summary.ifd0.capacity() + summary.exif.capacity()) * 32;
    for (const auto* list : {&summary.ifd0, &summary.exif}) {
        for (const ExifField& field : *list)
            bytes += field.value.capacity();
    }
    return bytes;
}

// Leaves exactly one of exif_summary and exif_unavailable set, replacing whatever facts held
// before.
void attach_supported_exif(ExportSourceFacts& facts, core::Result<ExifSummary> outcome) {
    facts.exif_summary.reset();
    if (!outcome) {
        facts.exif_unavailable = outcome.error().message();
        return;
    }
    if (estimate_exif_summary_bytes(*outcome) > kMaxAttachedBytes) {
        facts.exif_unavailable =
            core::BilingualText{"EXIF白名单超过256KiB", "Supported EXIF exceeds 256 KiB"};
        return;
    }
    facts.exif_summary = std::make_shared<const ExifSummary>(std::move(*outcome));
    facts.exif_unavailable.reset();
}

} // namespace brivanta::image
