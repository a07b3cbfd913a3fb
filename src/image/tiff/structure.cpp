/*
 * Walks a TIFF's directory tree in the raw bytes and checks its structure without decoding pixels.
 * The header yields byte order, variant and first offset; from there walk_tiff_directories reads a
 * directory, checks its strip and tile ranges, inspects embedded JPEG streams, and recurses into
 * the next directory and then the subdirectories. One TiffWalkState passes through the whole walk,
 * holding the visited list and running totals, so several limits apply to the file and not to a
 * single directory. Entries hold views into the source, which must outlive them. The first error
 * or cancellation ends the walk.
 */
#include "image/tiff/structure.hpp"

#include <algorithm>
#include <new>

#include "core/checked_math.hpp"

namespace brivanta::image {
namespace {

using core::Error;
using core::Result;

Error budget_error(const char* zh, const char* en) { return Error::budget({zh, en}); }

// Turns a cancelled token into an error, so that the long loops can leave through the same
// early-return macros as for bad input.
Result<void> check_cancel(const core::CancelToken& cancel) {
    if (cancel.is_cancelled()) return tiff_cancelled_error();
    return {};
}

// The `length` bytes at `offset`, or nothing when they leave the source.
std::optional<std::span<const std::uint8_t>> source_range(std::span<const std::uint8_t> source,
                                                          std::uint64_t offset,
                                                          std::uint64_t length) {
    // The checked sum keeps an offset near the 64-bit limit from wrapping to a small end. Once the
    // end is within the source, both casts to size_t are lossless.
    const auto end = core::checked_add(offset, length);
    if (!end || *end > source.size()) return std::nullopt;
    return source.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
}

// Returns the first entry with the tag, or null. The pointer refers into the caller's list and is
// good as long as that list is neither changed nor destroyed.
const TiffTagEntry* find_entry(std::span<const TiffTagEntry> entries, std::uint16_t tag) {
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [tag](const TiffTagEntry& entry) { return entry.tag == tag; });
    return found == entries.end() ? nullptr : &*found;
}

constexpr std::uint16_t kStripOffsets = 273;
constexpr std::uint16_t kStripByteCounts = 279;
constexpr std::uint16_t kTileOffsets = 324;
constexpr std::uint16_t kTileByteCounts = 325;
constexpr std::uint16_t kCompression = 259;
constexpr std::uint16_t kJpegTables = 347;
constexpr std::uint16_t kSubIfds = 330;
constexpr std::uint16_t kTypeLong = 4;
constexpr std::uint16_t kTypeIfd = 13;
constexpr std::uint16_t kTypeLong8 = 16;
constexpr std::uint16_t kTypeIfd8 = 18;

// These tags hold one pointer each; walk_sub_directories refuses them with another count.
bool is_single_pointer_tag(std::uint16_t tag) { return tag == 34665 || tag == 34853 || tag == 40965; }

// An entry qualifies by its tag or by its type. The IFD types mark a pointer under whatever tag
// they appear, whereas a plain LONG counts just under the known tags, since it is otherwise an
// ordinary number.
bool points_to_directories(const TiffTagEntry& entry) {
    return entry.tag == kSubIfds || is_single_pointer_tag(entry.tag) || entry.type == kTypeIfd ||
           entry.type == kTypeIfd8;
}

Result<void> walk_sub_directories(TiffWalkState& state, const TiffTagEntry& entry) {
    const bool pointer_type = entry.type == kTypeLong || entry.type == kTypeIfd ||
                              entry.type == kTypeLong8 || entry.type == kTypeIfd8;
    // An entry chosen by its tag can still have an unsuitable type, such as SHORT, which cannot
    // hold a file offset here.
    if (!pointer_type) return make_tiff_directory_error();
    if (is_single_pointer_tag(entry.tag) && entry.count != 1) return make_tiff_directory_error();
    if (entry.count > kTiffMaxSubPointers)
        return budget_error("TIFF子目录指针超过128项", "TIFF subdirectory pointers exceed 128");
    for (std::uint64_t i = 0; i < entry.count; ++i) {
        BRIVANTA_TRY_VOID(check_cancel(state.cancel));
        BRIVANTA_TRY(const std::uint64_t pointer, read_tiff_value_array(entry, state.big_endian, i));
        // A zero pointer is accepted, as the walk returns at once for offset 0, and a directory
        // already finished is not read again.
        BRIVANTA_TRY_VOID(walk_tiff_directories(state, pointer));
    }
    return {};
}

// Reads a directory's entries into an exactly reserved list; checks types, counts, duplicates and
// the ranges of out-of-line values.
Result<std::vector<TiffTagEntry>> read_directory_entries(TiffWalkState& state,
                                                         std::uint64_t offset,
                                                         std::uint64_t count) {
    // An entry is tag, type, count and value field: 2 + 2 + 4 + 4 = 12 bytes in classic TIFF, 2 +
    // 2 + 8 + 8 = 20 in BigTIFF.
    const std::size_t count_size = state.big_tiff ? 8 : 2;
    const std::size_t entry_size = state.big_tiff ? 20 : 12;
    const std::size_t inline_size = state.big_tiff ? 8 : 4;
    const std::uint64_t header_size = state.big_tiff ? 16 : 8;
    std::vector<TiffTagEntry> entries;
    try {
        entries.reserve(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        return Error::budget({"TIFF缓冲分配失败", "TIFF buffer allocation failed"});
    }
    // A library may reserve more than asked. That is refused, so the list occupies exactly `count`
    // entries, and the appends below never reallocate.
    if (entries.capacity() != count)
        return budget_error("TIFF页驻留量超过256MiB预算", "TIFF page storage exceeds the 256 MiB resident budget");
    for (std::uint64_t i = 0; i < count; ++i) {
        BRIVANTA_TRY_VOID(check_cancel(state.cancel));
        // No range check is made here: the caller must already have found the whole directory
        // inside the source. In a classic file with the directory at 8, entry 2 starts at 8 + 2 +
        // 2 * 12 = 34.
        const auto raw = state.source.subspan(
            static_cast<std::size_t>(offset + count_size + i * entry_size), entry_size);
        TiffTagEntry entry;
        entry.tag = static_cast<std::uint16_t>(read_tiff_uint(raw, 2, state.big_endian));
        entry.type = static_cast<std::uint16_t>(read_tiff_uint(raw.subspan(2), 2, state.big_endian));
        entry.count = read_tiff_uint(raw.subspan(4), state.big_tiff ? 8 : 4, state.big_endian);
        // Looks through the entries read so far, which stays cheap because the caller limits the
        // tag count. Later lookups by tag can then count on a single match.
        if (find_entry(entries, entry.tag) != nullptr)
            return Error::bad_input({"TIFF目录含重复标签", "Duplicate TIFF directory tag"});
        const std::uint64_t element = tiff_type_size(entry.type);
        const auto length = core::checked_mul(entry.count, element);
        // An unknown type has element size 0 and fails here. A count of zero passes and gives an
        // empty inline value.
        if (element == 0 || !length)
            return Error::bad_input({"TIFF标签类型或元素数无效", "Invalid TIFF tag type or element count"});
        entry.byte_length = *length;
        const auto field = raw.subspan(state.big_tiff ? 12 : 8, inline_size);
        // Short values sit in the field itself, packed from its start in both byte orders. In
        // classic TIFF two SHORTs take 4 bytes and stay inline, while three take 6 and the field
        // holds an offset instead.
        if (entry.byte_length <= inline_size) {
            entry.value = field.first(static_cast<std::size_t>(entry.byte_length));
        } else {
            // The total lives in the walk state and grows across directories, so many modest
            // values can reach the limit together.
            state.external_metadata_bytes += entry.byte_length;
            if (state.external_metadata_bytes > kTiffMaxExternalMetadata)
                return budget_error("TIFF外置元数据超过1MiB上限", "TIFF external metadata exceeds the 1 MiB limit");
            const std::uint64_t value_offset = read_tiff_uint(field, inline_size, state.big_endian);
            const auto value = source_range(state.source, value_offset, entry.byte_length);
            // An offset smaller than the header size would make the value overlap the file header.
            if (value_offset < header_size || !value) return make_tiff_directory_error();
            entry.value = *value;
        }
        entries.push_back(entry);
    }
    return entries;
}

// Walks the marker segments of one embedded JPEG stream (tables prefix, then the segment).
class JpegMarkerWalk {
public:
    // Both arguments are kept as references, so the walk must not outlive them; the caller runs it
    // as a temporary.
    JpegMarkerWalk(TiffWalkState& state, const TiffJpegStream& stream)
        : state_(state), stream_(stream) {}

    // Succeeds when the stream opens with a start marker, contains one frame header and reaches an
    // end marker. Reading stops at that end marker, so bytes after it are not looked at.
    Result<void> run() {
        if (size() <= 2 || at(0) != 0xFF || at(1) != 0xD8) return make_tiff_directory_error();
        std::uint64_t position = 2;
        // Set by the first scan header and kept from then on, so next_marker searches through
        // compressed data from there, whereas before it a marker must follow directly.
        bool entropy = false;
        bool frame_seen = false;
        std::uint64_t segments = 0;
        while (true) {
            // Find the next marker: FF followed by a code that is not a fill byte.
            BRIVANTA_TRY(position, next_marker(position, entropy));
            // next_marker gives the stream size when it finds nothing, so a stream that stops
            // without an end marker fails here.
            if (position + 1 >= size()) return make_tiff_directory_error();
            const std::uint8_t code = at(position + 1);
            position += 2;
            // These markers stand alone, with no length field after them, and reading one as a
            // segment would misplace every later step.
            if (code == 0x01 || (code >= 0xD0 && code <= 0xD7)) continue;
            if (code == 0x00) {
                if (entropy) continue;
                return make_tiff_directory_error();
            }
            if (++segments > 4096)
                return budget_error("TIFF的JPEG头段超过4096项", "TIFF JPEG header segments exceed 4096");
            // The start marker was consumed before the loop, so a second one is an error. For this
            // reason preflight_tiff_jpeg removes the segment's own start marker when it puts
            // tables in front.
            if (code == 0xD8) return make_tiff_directory_error();
            if (code == 0xD9) {
                if (!frame_seen) return make_tiff_directory_error();
                return {};
            }
            if (position + 2 > size()) return make_tiff_directory_error();
            const std::uint64_t length = (std::uint64_t{at(position)} << 8) | at(position + 1);
            // The length counts its own two bytes, so 2 is the smallest valid value. Bytes 00 11
            // mean 17: two for the length and 15 of content.
            if (length < 2 || position + length > size()) return make_tiff_directory_error();
            // Added up over all streams in the file. Shared tables are part of each joined stream,
            // so they count again for each strip or tile.
            state_.jpeg_header_bytes += length;
            if (state_.jpeg_header_bytes > 1'048'576)
                return budget_error("TIFF内嵌JPEG头超过1MiB上限", "TIFF embedded JPEG headers exceed the 1 MiB limit");
            // Codes C0 to CF are frame headers apart from C4 (Huffman tables), C8 (reserved) and
            // CC (arithmetic conditioning).
            const bool frame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
            if (frame) {
                // One frame a stream. The tables a JPEGTables prefix brings (DQT, DHT) and those a
                // strip repeats come before it, as libtiff and every TIFF writer lay them out.
                if (length < 8 || frame_seen) return make_tiff_directory_error();
                BRIVANTA_TRY_VOID(check_frame(position));
                if (state_.measuring && state_.estimate_jpeg_chunk) {
                    BRIVANTA_TRY(const std::uint64_t estimate,
                                 state_.estimate_jpeg_chunk(stream_, position, length, code));
                    // Keeps the largest estimate among the directory's streams, not their sum.
                    state_.jpeg_allowance = std::max(state_.jpeg_allowance, estimate);
                }
                frame_seen = true;
            }
            // Compressed data starts after the scan header, whose length is still skipped below.
            if (code == 0xDA) entropy = true;
            position += length;
        }
    }

private:
    std::uint64_t size() const { return stream_.size(); }
    std::uint8_t at(std::uint64_t i) const { return stream_.at(i); }

    // The position of the next marker's FF (the last of a run of fill bytes).
    Result<std::uint64_t> next_marker(std::uint64_t position, bool entropy) const {
        std::uint64_t steps = 0;
        if (entropy) {
            // Steps over stuffed FF 00 pairs and the restart markers D0 to D7, which belong to the
            // scan. An FF followed by another FF is passed too, so the result is the last FF of a
            // run.
            while (position < size() && !(at(position) == 0xFF && position + 1 < size() &&
                                          at(position + 1) != 0xFF && at(position + 1) != 0x00 &&
                                          !(at(position + 1) >= 0xD0 && at(position + 1) <= 0xD7))) {
                // A scan can be long, so cancellation is polled once in 65,536 steps instead of at
                // each byte.
                if (++steps % 65'536 == 0) BRIVANTA_TRY_VOID(check_cancel(state_.cancel));
                ++position;
            }
            return position;
        }
        // Outside a scan a marker has to begin right where the previous segment ended. For FF FF
        // FF C4 the loop below moves on to the third FF.
        if (position >= size() || at(position) != 0xFF) return make_tiff_directory_error();
        while (position + 1 < size() && at(position + 1) == 0xFF) {
            if (++steps % 65'536 == 0) BRIVANTA_TRY_VOID(check_cancel(state_.cancel));
            ++position;
        }
        return position;
    }

    // `position` is at the segment's length field; after it come one precision byte, two bytes of
    // height, two of width and the component count. A size of 8000 x 4000 is exactly the
    // 32,000,000 pixels allowed and also needs 128,000,000 bytes of decode budget at 4 bytes a
    // pixel. Zero height or width is refused.
    Result<void> check_frame(std::uint64_t position) const {
        const std::uint64_t height = (std::uint64_t{at(position + 3)} << 8) | at(position + 4);
        const std::uint64_t width = (std::uint64_t{at(position + 5)} << 8) | at(position + 6);
        const std::uint8_t components = at(position + 7);
        const std::uint64_t pixels = width * height;
        const bool fits = width > 0 && height > 0 && pixels <= 32'000'000 &&
                          pixels * 4 <= state_.decode_budget &&
                          (components == 1 || components == 3 || components == 4);
        if (!fits)
            return budget_error("TIFF内嵌JPEG尺寸超过解码预算",
                                "TIFF embedded JPEG dimensions exceed the decode budget");
        return {};
    }

    TiffWalkState& state_;
    const TiffJpegStream& stream_;
};

} // namespace

Error make_tiff_directory_error() {
    return Error::bad_input({"TIFF元数据目录或范围无效", "Invalid TIFF metadata directory or range"});
}

Error tiff_cancelled_error() {
    return Error(core::ErrorKind::cancelled, {"TIFF读取已取消", "TIFF reading canceled"});
}

// Builds the number from its most significant byte down, so little-endian input is indexed from
// the end: 2A 00 reads 00 first, then 2A, and gives 42. The caller must supply at least `width`
// bytes, and more than 8 would push the top bytes out.
std::uint64_t read_tiff_uint(std::span<const std::uint8_t> bytes, std::size_t width, bool big_endian) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        const std::uint64_t byte = bytes[big_endian ? i : width - 1 - i];
        value = (value << 8) | byte;
    }
    return value;
}

// Zero marks a type this code does not know; read_directory_entries turns it into an error.
std::uint64_t tiff_type_size(std::uint16_t type) {
    switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: case 13: return 4;
    case 5: case 10: case 12: case 16: case 17: case 18: return 8;
    default: return 0;
    }
}

Result<TiffHeader> parse_tiff_header(std::span<const std::uint8_t> source) {
    if (source.size() < 8 || source.size() > kTiffMaxSource) return make_tiff_directory_error();
    // The byte order mark is two equal letters, II for little-endian or MM for big-endian, so it
    // can be tested before the byte order is known.
    if (source[0] != source[1] || (source[0] != 'I' && source[0] != 'M'))
        return make_tiff_directory_error();
    TiffHeader header;
    header.big_endian = source[0] == 'M';
    const std::uint64_t magic = read_tiff_uint(source.subspan(2), 2, header.big_endian);
    if (magic == 42) {
        header.first_ifd = read_tiff_uint(source.subspan(4), 4, header.big_endian);
    } else if (magic == 43 && source.size() >= 16) {
        // BigTIFF states its offset size, which must be 8, followed by a reserved zero. The first
        // directory offset then starts at byte 8 instead of 4, which is why 16 bytes are required.
        if (read_tiff_uint(source.subspan(4), 2, header.big_endian) != 8 ||
            read_tiff_uint(source.subspan(6), 2, header.big_endian) != 0)
            return make_tiff_directory_error();
        header.big_tiff = true;
        header.first_ifd = read_tiff_uint(source.subspan(8), 8, header.big_endian);
    } else {
        return make_tiff_directory_error();
    }
    if (header.first_ifd == 0) return make_tiff_directory_error();
    return header;
}

// Reads one element of an unsigned integer array, inline or not, as entry.value covers both. Index
// 3 of a SHORT array is bytes 6 and 7. Signed, rational, float and text types are errors, since
// the callers need offsets, lengths or codes.
Result<std::uint64_t> read_tiff_value_array(const TiffTagEntry& entry, bool big_endian,
                                            std::uint64_t index) {
    std::size_t width = 0;
    switch (entry.type) {
    case 1: width = 1; break;
    case 3: width = 2; break;
    case kTypeLong: case kTypeIfd: width = 4; break;
    case kTypeLong8: case kTypeIfd8: width = 8; break;
    default:
        return Error::bad_input({"TIFF指针或数组类型无效", "Invalid TIFF pointer or array type"});
    }
    if (index >= entry.count)
        return Error::bad_input({"TIFF数组索引越界", "TIFF array index is out of range"});
    const auto position = core::checked_mul<std::uint64_t>(index, width);
    if (!position || *position + width > entry.value.size()) return make_tiff_directory_error();
    return read_tiff_uint(entry.value.subspan(static_cast<std::size_t>(*position)), width, big_endian);
}

// An absent tag gives the fallback, but a tag that is present with a count other than 1 is an
// error, not a reason to fall back.
Result<std::uint64_t> read_tiff_single_value(std::span<const TiffTagEntry> entries, bool big_endian,
                                             std::uint16_t tag, std::uint64_t fallback) {
    const TiffTagEntry* entry = find_entry(entries, tag);
    if (entry == nullptr) return fallback;
    if (entry->count != 1) return make_tiff_directory_error();
    return read_tiff_value_array(*entry, big_endian, 0);
}

Result<void> check_tiff_data_ranges(const TiffWalkState& state, std::span<const TiffTagEntry> entries) {
    for (const auto& [offsets_tag, counts_tag] : {std::pair{kStripOffsets, kStripByteCounts},
                                                 std::pair{kTileOffsets, kTileByteCounts}}) {
        const TiffTagEntry* offsets = find_entry(entries, offsets_tag);
        const TiffTagEntry* counts = find_entry(entries, counts_tag);
        // A directory with neither array passes, as one holding just metadata has no image data.
        // One array without its partner, or arrays of different lengths, cannot be paired and are
        // refused.
        if (offsets == nullptr && counts == nullptr) continue;
        if (offsets == nullptr || counts == nullptr || offsets->count != counts->count)
            return make_tiff_directory_error();
        for (std::uint64_t i = 0; i < offsets->count; ++i) {
            BRIVANTA_TRY_VOID(check_cancel(state.cancel));
            BRIVANTA_TRY(const std::uint64_t offset, read_tiff_value_array(*offsets, state.big_endian, i));
            BRIVANTA_TRY(const std::uint64_t length, read_tiff_value_array(*counts, state.big_endian, i));
            // An offset of 1000 with a length of 500 needs a source of at least 1500 bytes.
            if (!source_range(state.source, offset, length))
                return Error::bad_input({"TIFF数据超出固定来源范围", "TIFF data exceeds the fixed source range"});
        }
    }
    return {};
}

// Joins the shared tables, if there are any, with each strip or tile and runs the marker walk over
// the result. Unlike check_tiff_data_ranges, it treats missing offsets or counts as an error,
// because a JPEG directory must have data to inspect.
Result<void> preflight_tiff_jpeg(TiffWalkState& state, std::span<const TiffTagEntry> entries) {
    const auto offsets = std::find_if(entries.begin(), entries.end(), [](const TiffTagEntry& entry) {
        return entry.tag == kStripOffsets || entry.tag == kTileOffsets;
    });
    if (offsets == entries.end()) return make_tiff_directory_error();
    const TiffTagEntry* counts =
        find_entry(entries, offsets->tag == kStripOffsets ? kStripByteCounts : kTileByteCounts);
    if (counts == nullptr || counts->count != offsets->count) return make_tiff_directory_error();

    std::span<const std::uint8_t> prefix;
    if (const TiffTagEntry* tables = find_entry(entries, kJpegTables)) {
        const auto& bytes = tables->value;
        if ((tables->type != 1 && tables->type != 7) || bytes.size() <= 1 ||
            bytes[bytes.size() - 2] != 0xFF || bytes.back() != 0xD9)
            return make_tiff_directory_error();
        // Dropping the end marker lets the walk run on from the tables into the segment; left in,
        // it would end the stream before any frame. Tables that consist of the end marker alone
        // leave an empty prefix, and segments are then read as complete streams.
        prefix = bytes.first(bytes.size() - 2);
    }
    for (std::uint64_t i = 0; i < offsets->count; ++i) {
        BRIVANTA_TRY_VOID(check_cancel(state.cancel));
        BRIVANTA_TRY(const std::uint64_t offset, read_tiff_value_array(*offsets, state.big_endian, i));
        BRIVANTA_TRY(const std::uint64_t length, read_tiff_value_array(*counts, state.big_endian, i));
        auto segment = source_range(state.source, offset, length);
        if (!segment) return make_tiff_directory_error();
        if (!prefix.empty()) {
            // Behind a prefix, the segment must have its own start marker, which is then cut off
            // because the prefix already supplies one.
            if (segment->size() < 2 || (*segment)[0] != 0xFF || (*segment)[1] != 0xD8)
                return make_tiff_directory_error();
            *segment = segment->subspan(2);
        }
        // Counts the bytes given to the walk, not distinct file bytes: strips sharing the same
        // range add up, as does the prefix repeated for each. That bounds the work a small file
        // can cause.
        state.jpeg_inspection_bytes += prefix.size() + segment->size();
        if (state.jpeg_inspection_bytes > kTiffMaxSource)
            return budget_error("TIFF的JPEG预检数据超过256MiB", "TIFF JPEG inspection data exceeds 256 MiB");
        const TiffJpegStream stream{prefix, *segment};
        BRIVANTA_TRY_VOID(JpegMarkerWalk(state, stream).run());
    }
    return {};
}

// Recurses along the next pointer and into subdirectories. A new directory adds an entry to
// `visited`, whose size is limited, so the recursion depth is limited as well.
Result<void> walk_tiff_directories(TiffWalkState& state, std::uint64_t offset) {
    BRIVANTA_TRY_VOID(check_cancel(state.cancel));
    if (offset == 0) return {};
    const auto seen = std::find_if(state.visited.begin(), state.visited.end(),
                                   [offset](const TiffVisited& v) { return v.offset == offset; });
    if (seen != state.visited.end()) {
        // A directory still on the path leads back to itself, as in A to B to A. One that is
        // finished has merely been reached by a second route and needs no second check.
        if (seen->on_path)
            return Error::bad_input({"TIFF目录指针有环", "Cyclic TIFF directory pointer"});
        return {};
    }
    if (state.visited.size() >= kTiffMaxDirectories)
        return budget_error("TIFF目录超过128项上限", "TIFF directory count exceeds 128");
    const std::uint64_t header_size = state.big_tiff ? 16 : 8;
    const std::size_t count_size = state.big_tiff ? 8 : 2;
    const std::uint64_t entry_size = state.big_tiff ? 20 : 12;
    const std::size_t next_size = state.big_tiff ? 8 : 4;
    const auto count_field = source_range(state.source, offset, count_size);
    if (offset < header_size || !count_field) return make_tiff_directory_error();
    const std::uint64_t count = read_tiff_uint(*count_field, count_size, state.big_endian);
    // Checked before the length is computed, so the multiplication below cannot overflow. Ten
    // entries in a classic file make 2 + 10 * 12 + 4 = 126 bytes.
    if (count > kTiffMaxTags)
        return budget_error("TIFF每个IFD最多256个标签", "TIFF IFD exceeds the 256-tag limit");
    const std::uint64_t directory_length = count_size + count * entry_size + next_size;
    const auto directory = source_range(state.source, offset, directory_length);
    if (!directory) return make_tiff_directory_error();

    // Recorded before anything is followed, so a pointer back to this offset is recognised as a
    // cycle.
    state.visited.push_back({offset, true});
    // An index is kept, not a reference, because the recursive calls append to the same vector.
    const std::size_t slot = state.visited.size() - 1;
    BRIVANTA_TRY(const auto entries, read_directory_entries(state, offset, count));
    BRIVANTA_TRY_VOID(check_tiff_data_ranges(state, entries));
    BRIVANTA_TRY(const std::uint64_t compression,
                 read_tiff_single_value(entries, state.big_endian, kCompression, 1));
    // Slot 0 is the directory the header points to; the measuring hook runs for that one alone,
    // and just when a hook is set.
    const bool first = slot == 0 && static_cast<bool>(state.measure_first_directory);
    state.measuring = first;
    state.jpeg_allowance = 0;
    if (compression == 7) BRIVANTA_TRY_VOID(preflight_tiff_jpeg(state, entries));
    // Cleared before the recursion below, so JPEG streams in later directories add no estimates.
    state.measuring = false;
    if (first) BRIVANTA_TRY_VOID(state.measure_first_directory(entries, state.jpeg_allowance));

    // The next pointer follows the last entry, so it is read from the end of the directory's
    // range.
    const std::uint64_t next = read_tiff_uint(directory->subspan(directory->size() - next_size), next_size,
                                         state.big_endian);
    BRIVANTA_TRY_VOID(walk_tiff_directories(state, next));
    for (const TiffTagEntry& entry : entries) {
        if (entry.count == 0 || !points_to_directories(entry)) continue;
        BRIVANTA_TRY_VOID(walk_sub_directories(state, entry));
    }
    // Reached on success alone. After an error the mark stays set, which does not matter because
    // the error ends the whole walk.
    state.visited[slot].on_path = false;
    return {};
}

TiffWalkState make_tiff_walk_state(std::span<const std::uint8_t> source, const TiffHeader& header,
                                   std::uint64_t decode_budget, const core::CancelToken& cancel) {
    TiffWalkState state;
    state.source = source;
    state.big_endian = header.big_endian;
    state.big_tiff = header.big_tiff;
    // Room for the maximum number of directories is taken at once, so the list does not grow
    // during the walk.
    state.visited.reserve(kTiffMaxDirectories);
    // The caller's budget can lower the decode limit, but not raise it above the source size
    // limit.
    state.decode_budget = std::min(decode_budget, kTiffMaxSource);
    state.cancel = cancel;
    return state;
}

Result<TiffStructureSummary> inspect_tiff_structure(std::span<const std::uint8_t> source,
                                                    std::uint64_t decode_budget,
                                                    const core::CancelToken& cancel) {
    BRIVANTA_TRY(const TiffHeader header, parse_tiff_header(source));
    TiffWalkState state = make_tiff_walk_state(source, header, decode_budget, cancel);
    BRIVANTA_TRY_VOID(walk_tiff_directories(state, header.first_ifd));
    // The first figure counts distinct directories, subdirectories included, however many pointers
    // lead to them.
    return TiffStructureSummary{state.visited.size(), state.external_metadata_bytes,
                                state.jpeg_header_bytes, state.big_tiff};
}

} // namespace brivanta::image
