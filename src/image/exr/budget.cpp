/*
 * Walks the headers and chunk tables of an OpenEXR file without decoding a pixel, and works out
 * how much memory opening and decoding it would take. Each header adds to running heap, peak and
 * chunk totals, and the first part that is not deep and has R, G and B is chosen for decoding. The
 * offset tables are then located and the chosen part's level-0 chunks are visited twice, first for
 * structure and then for cost. Sums are checked against overflow and the decode ceiling along the
 * way, so an oversized or malformed file is refused early. The result is a plan with the part
 * index, windows and memory reservations.
 */
#include "image/exr/budget.hpp"

#include <algorithm>
#include <bit>
#include <initializer_list>
#include <string_view>

#include "core/checked_math.hpp"
#include "image/byte_order.hpp"
#include "image/exr/compression.hpp"

namespace brivanta::image {

namespace {

using core::Error;
using Bytes = std::span<const std::uint8_t>;

// The OpenEXR library's memory for the parts of a file: one header record, its attribute
// tables, the fixed buffers of opening and of decoding.
constexpr std::uint64_t kHeaderRecord = 1'376;
constexpr std::uint64_t kThreeHeaderRecords = 4'128;
constexpr std::uint64_t kAttributePeak = 4'224;
constexpr std::uint64_t kBucketBytes = 337;
// The floor of walk_peak_, so a file with tiny headers is still charged this much for the walk.
constexpr std::uint64_t kWalkPeakStart = 65'536;
constexpr std::uint64_t kOpenFixed = 2'097'152;
constexpr std::uint64_t kDecodeFixed = 2'162'688;
// Charged on top of the source before a byte is parsed, and later the least value of the header
// workspace.
constexpr std::uint64_t kEntryReserve = 262'144;
constexpr std::uint32_t kVersionTiled = 0x200;
constexpr std::uint32_t kVersionLongNames = 0x400;
constexpr std::uint32_t kVersionDeep = 0x800;
constexpr std::uint32_t kVersionMultipart = 0x1000;
// With both corners inside these bounds, the widest box is 1073741821 + 1073741822 + 1 =
// 2147483644, which still fits a signed 32-bit number.
constexpr std::int64_t kBoxLowest = -1'073'741'822;
constexpr std::int64_t kBoxHighest = 1'073'741'821;
constexpr std::uint32_t kLargestTile = 1'073'741'822;

// For figures that overflow or pass the ceiling during the walk, as opposed to a malformed file
// (directory_error) or one whose kind is not handled (unsupported_error).
Error workspace_error() {
    return Error::budget(
        {"EXR工作区超过共享驻留预算", "EXR workspace exceeds the shared resident budget"});
}

Error directory_error() {
    return Error::bad_input({"EXR目录无效或被截断", "Invalid or truncated EXR directory"});
}

Error unsupported_error() {
    return Error::bad_input(
        {"EXR头不受当前后端支持", "EXR header is unsupported by the current backend"});
}

// Checked arithmetic whose overflow is refused with one message: the directory walk's
// (the EXR workspace message) or the decode figures' (the shared-budget message).
struct Arithmetic {
    // Called only on refusal, so the message is built when it is needed.
    Error (*error)();

    core::Result<std::uint64_t> sum(std::initializer_list<std::uint64_t> terms) const {
        std::uint64_t total = 0;
        for (const std::uint64_t term : terms) {
            const auto next = core::checked_add(total, term);
            if (!next) return error();
            total = *next;
        }
        return total;
    }
    core::Result<std::uint64_t> mul(std::uint64_t a, std::uint64_t b) const {
        const auto product = core::checked_mul(a, b);
        if (!product) return error();
        return *product;
    }
    // A total equal to the ceiling passes. Overflow and a total above the ceiling give the same
    // error, so callers need not tell them apart.
    core::Result<void> fits(std::initializer_list<std::uint64_t> terms) const {
        BRIVANTA_TRY(const std::uint64_t total, sum(terms));
        if (total > kDecodeCeiling) return error();
        return {};
    }
};

constexpr Arithmetic kWalk{workspace_error};
constexpr Arithmetic kDecode{shared_budget_error};

// Reinterprets the unsigned word as two's complement. Callers check that 4 bytes remain before
// they call.
std::int32_t read_i32(Bytes b, std::size_t at) {
    return static_cast<std::int32_t>(read_le32(b, at));
}

// A view into the file's bytes, not a copy, so it must not outlive them.
std::string_view text_at(Bytes b, std::size_t at, std::size_t size) {
    return {reinterpret_cast<const char*>(b.data() + at), size};
}

// The reader's attribute table for n attributes, k copies of it.
std::uint64_t table_bytes(std::uint64_t count, std::uint64_t copies) {
    // A table is sized for at most 7/8 load, with a power of two of buckets and no fewer than 4.
    // For 3 attributes wanted is 4, giving 4 * 337 + 32 = 1380 bytes a copy; for 8 it is 10,
    // rounded up to 16 buckets and 5424 bytes.
    if (count == 0) return 0;
    const std::uint64_t wanted = (8 * count + 6) / 7;
    const std::uint64_t buckets = wanted < 5 ? 4 : std::bit_ceil(wanted);
    return (buckets * kBucketBytes + 32) * copies;
}

// The memory one attribute's value costs the reader, by its type name.
std::uint64_t value_cost(std::string_view type, Bytes value) {
    static constexpr std::string_view kFree[] = {
        "int",      "float",    "double",   "v2i",        "v2f",         "v3i",    "v3f",
        "m33f",     "m44f",     "box2i",    "box2f",      "keycode",     "tiledesc", "timecode",
        "rational", "lineOrder", "compression", "envmap", "chromaticities"};
    const std::uint64_t size = value.size();
    // These types have values of fixed size and add nothing here.
    if (std::find(std::begin(kFree), std::end(kFree), type) != std::end(kFree)) return 0;
    // The smallest channel entry takes 18 bytes: a one-letter name, its NUL and 16 bytes of
    // fields. size / 18 therefore bounds the number of channels. A 37-byte list is charged (2 + 1)
    // * 56 + 37 = 205.
    if (type == "chlist") return (size / 18 + 1) * 56 + size;
    if (type == "string") return size < 25 ? 0 : size;
    // Each string starts with a 4-byte length, so the value can hold at most size / 4 strings,
    // even if they are all empty. This charges 32 bytes for each of those.
    if (type == "stringvector") return size + 8 * (size & ~std::uint64_t{3}) + 32;
    if (type == "preview" && size >= 8) {
        const std::uint64_t pixels = std::uint64_t{read_le32(value, 0)} * read_le32(value, 4);
        const std::uint64_t stored = size + 4'194'296;
        // From 2^62 pixels on, 4 * pixels would wrap to a small number and undercharge, so the
        // other bound is returned directly.
        if (pixels >= (std::uint64_t{1} << 62)) return stored;
        return std::min(stored, 4 * pixels);
    }
    // An unknown type is charged its size plus a fixed allowance instead of being refused.
    return size + 1'024;
}

// A preview is two 32-bit sides followed by 4 bytes a pixel, so 100 by 100 needs 40008 bytes.
// Dividing the remaining size avoids the overflow that multiplying the pixel count could cause.
bool preview_holds_its_pixels(Bytes value) {
    if (value.size() < 8) return false;
    const std::uint64_t pixels = std::uint64_t{read_le32(value, 0)} * read_le32(value, 4);
    return pixels <= (value.size() - 8) / 4;
}

struct ExrTiles {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    ExrLevelMode levels = ExrLevelMode::One;
    bool round_up = false;
};

// The low four bits of the mode byte select the levels and the high four the rounding. Mode 17 is
// thus level mode 1 rounded up, while 3 and 32 are refused. A bad description yields nullopt,
// which end_header turns into an error only if the part is tiled.
std::optional<ExrTiles> parse_exr_tile_description(Bytes value) {
    if (value.size() < 9) return std::nullopt;
    const std::uint32_t width = read_le32(value, 0), height = read_le32(value, 4);
    const std::uint8_t mode = value[8];
    if (width < 1 || width > kLargestTile || height < 1 || height > kLargestTile ||
        (mode & 0x0f) >= 3 || mode >= 32) {
        return std::nullopt;
    }
    return ExrTiles{width, height, static_cast<ExrLevelMode>(mode & 0x0f), mode >= 16};
}

// Codes 0 to 2 fall to the default of one line. Codes above 11 do not get here, because recognise
// drops them and end_header then refuses the header.
std::uint32_t exr_lines_per_block(std::uint8_t compression) {
    switch (compression) {
    case 3:
    case 5:
        return 16;
    case 4:
    case 6:
    case 7:
    case 8:
    case 11:
        return 32;
    case 9:
    case 10:
        return 256;
    default:
        return 1;
    }
}

// What the walk keeps of the part it chose, for the chunk-directory stage.
struct ExrPartLayout {
    std::uint8_t compression = 0;
    bool tiled = false;
    std::uint32_t block_width = 0;  // tile width; 0 for scan lines
    std::uint32_t block_height = 0; // tile height, or lines per block
    ExrWindow data_window;
    ExrChannelSummary channels;
    ExrChunkCount chunks;
    std::uint64_t chunks_before = 0; // chunks of all earlier parts
};

// The recognised attributes of one header.
struct HeaderFacts {
    // Records that a type attribute was seen, so that end_header can let it override the file-wide
    // tiled flag. The optional fields stay empty when their attribute is absent or invalid;
    // end_header treats the two cases alike.
    bool has_type = false;
    bool type_tiled = false;
    bool type_deep = false;
    std::optional<ExrTiles> tiles;
    std::optional<ExrChannelSummary> channels;
    std::optional<ExrWindow> data_window;
    std::optional<ExrWindow> display_window;
    std::optional<std::uint8_t> compression;
};

// The position and, when it lies in the file within `limit` bytes, the length of the
// NUL-terminated name there.
std::optional<std::size_t> name_length(Bytes bytes, std::size_t at, std::size_t limit) {
    if (at >= bytes.size()) return std::nullopt;
    // One byte more than the limit is searched, so a name of exactly `limit` bytes is accepted
    // with its NUL. Cutting the span at the end of the file keeps the search inside it.
    const std::size_t span = std::min(bytes.size() - at, limit + 1);
    const auto found = text_at(bytes, at, span).find('\0');
    if (found == std::string_view::npos) return std::nullopt;
    return found;
}

// A name or type name of 25 bytes or more is held twice on the reader's heap.
std::uint64_t name_cost(std::uint64_t length) { return length >= 25 ? 2 * length : 0; }

// A single-use parser: run() moves position_ forward through the headers and the totals are never
// reset, so a new file needs a new object. It holds a view of the bytes and a reference to the
// cancel token, and both must outlive it.
class DirectoryWalk {
public:
    DirectoryWalk(Bytes bytes, std::uint64_t source_bytes, const core::CancelToken& cancel)
        : bytes_(bytes), source_(source_bytes), cancel_(cancel) {}

    core::Result<ExrDecodePlan> run() {
        BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel_));
        BRIVANTA_TRY_VOID(check_shared_budget_sum({source_, kEntryReserve}));
        BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel_));
        const std::uint64_t length = bytes_.size();
        // The caller's source_bytes may exceed the file length, for example if it holds other
        // memory too, but may not be below it.
        if (!sum_fits({source_, 65'536}, kDecodeCeiling) || length > kDecodeCeiling ||
            length > source_) {
            return workspace_error();
        }
        // The first comparison guards the read of the magic number, and the last one guards the
        // read of the version at offset 4.
        if (length < 4 || read_le32(bytes_, 0) != 20'000'630 || length < 8)
            return directory_error();
        version_ = read_le32(bytes_, 4);
        // The low four bits must be format version 2, and bits from 0x2000 upwards are refused.
        if ((version_ & 0x0f) != 2 || version_ >= 0x2000) return unsupported_error();
        // The tiled flag describes a single ordinary part. Multipart and deep files state tiling
        // in each header's type attribute instead.
        if ((version_ & kVersionTiled) && (version_ & (kVersionMultipart | kVersionDeep)))
            return directory_error();
        name_limit_ = (version_ & kVersionLongNames) ? 256 : 32;
        position_ = 8;
        if (version_ & kVersionMultipart) {
            // Multipart headers follow one another until an empty one, which is a lone zero byte.
            // A file that starts with that byte has no parts and is refused below because nothing
            // was chosen.
            for (;;) {
                if (position_ >= length) return directory_error();
                if (bytes_[position_] == 0) break;
                BRIVANTA_TRY_VOID(walk_header());
            }
            ++position_;
        } else {
            BRIVANTA_TRY_VOID(walk_header());
        }
        if (!chosen_) return unsupported_error();
        return chunk_directory();
    }

private:
    // Reads one header as a run of name, type, size and value records ending in a zero byte. Every
    // attribute is charged, recognised or not, since the library stores them all. position_ moves
    // only after an attribute has been accepted.
    core::Result<void> walk_header() {
        HeaderFacts facts;
        std::uint64_t count = 0, heap = 0, peak = 0;
        for (;;) {
            BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel_));
            if (position_ >= bytes_.size()) return directory_error();
            if (bytes_[position_] == 0) break;
            const auto name = name_length(bytes_, position_, name_limit_);
            if (!name) return directory_error();
            const std::size_t type_at = position_ + *name + 1;
            const auto type = name_length(bytes_, type_at, name_limit_);
            if (!type) return directory_error();
            const std::size_t size_at = type_at + *type + 1;
            if (bytes_.size() - std::min(bytes_.size(), size_at) < 4) return directory_error();
            const std::int32_t size = read_i32(bytes_, size_at);
            const std::size_t value_at = size_at + 4;
            // Comparing with the bytes that remain, instead of adding size to value_at, cannot
            // overflow.
            if (size < 0 || static_cast<std::uint64_t>(size) > bytes_.size() - value_at)
                return directory_error();
            BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel_));
            const Bytes value = bytes_.subspan(value_at, static_cast<std::size_t>(size));
            const std::string_view name_text = text_at(bytes_, position_, *name);
            const std::string_view type_text = text_at(bytes_, type_at, *type);
            // The OpenEXR library allocates a preview's declared pixels before it reads them: a
            // preview must hold what it declares, or a few bytes could make it allocate gigabytes.
            if (type_text == "preview" && !preview_holds_its_pixels(value)) return directory_error();
            const std::uint64_t cost = value_cost(type_text, value);
            // heap adds up what stays allocated, while peak keeps only the largest temporary need
            // of one attribute. A string of 100 bytes costs 100, so it adds 200 to heap and asks
            // for 3 * (100 + 100) + 4224 = 4824 as peak.
            BRIVANTA_TRY(heap, kWalk.sum({heap, name_cost(*name), name_cost(*type), 2 * cost}));
            peak = std::max(peak, 3 * (cost + value.size()) + kAttributePeak);
            ++count;
            // Tested after each attribute, before its value is parsed, so a header with very many
            // entries stops as soon as it passes the ceiling.
            BRIVANTA_TRY_VOID(
                kWalk.fits({source_, earlier_heaps_, heap, peak, table_bytes(count, 6)}));
            BRIVANTA_TRY_VOID(recognise(facts, name_text, type_text, value, value_at));
            position_ = value_at + value.size();
        }
        return end_header(facts, count, heap, peak);
    }

    // Both name and type must match; other attributes are ignored here. When an attribute is
    // repeated the last one wins, and an invalid repeat clears an earlier valid value.
    core::Result<void> recognise(HeaderFacts& facts, std::string_view name, std::string_view type,
                                 Bytes value, std::size_t value_at) {
        if (name == "type" && type == "string") {
            const std::string_view kind = text_at(value, 0, value.size());
            if (kind != "scanlineimage" && kind != "tiledimage" && kind != "deepscanline" &&
                kind != "deeptile") {
                return unsupported_error();
            }
            facts.has_type = true;
            facts.type_tiled = kind == "tiledimage" || kind == "deeptile";
            facts.type_deep = kind == "deepscanline" || kind == "deeptile";
        } else if (name == "tiles" && type == "tiledesc") {
            facts.tiles = parse_exr_tile_description(value);
        } else if (name == "channels" && type == "chlist") {
            facts.channels = parse_exr_channel_list(value, cancel_);
            // The parser knows only the value, so its offset is turned into a position in the
            // file. walk_chunks uses it to cut the channel list out of bytes_ again.
            if (facts.channels) facts.channels->value_offset += value_at;
            // The channel parser also returns nullopt when cancelled. Without this check a
            // cancelled read would be reported as a damaged directory.
            BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel_));
        } else if (name == "dataWindow" && type == "box2i") {
            facts.data_window = parse_exr_box(value);
        } else if (name == "displayWindow" && type == "box2i") {
            facts.display_window = parse_exr_box(value);
        } else if (name == "compression" && type == "compression") {
            facts.compression = std::nullopt;
            if (!value.empty() && value[0] < 12) facts.compression = value[0];
        }
        return {};
    }

    // Turns the collected facts into a layout, adds the header to the file totals and may choose
    // the part. It runs with position_ on the terminating zero, which it skips at the end.
    core::Result<void> end_header(const HeaderFacts& facts, std::uint64_t count,
                                  std::uint64_t heap, std::uint64_t peak) {
        if (!facts.data_window || !facts.display_window || !facts.channels || !facts.compression)
            return directory_error();
        // Without a type attribute the version flag decides. That flag cannot be set in a
        // multipart file, so an untyped part there counts as scan lines.
        const bool tiled = facts.has_type ? facts.type_tiled : (version_ & kVersionTiled) != 0;
        ExrPartLayout layout;
        layout.compression = *facts.compression;
        layout.tiled = tiled;
        layout.data_window = *facts.data_window;
        layout.channels = *facts.channels;
        ExrLevelMode levels = ExrLevelMode::One;
        bool round_up = false;
        if (tiled) {
            if (!facts.tiles) return directory_error();
            layout.block_width = facts.tiles->width;
            layout.block_height = facts.tiles->height;
            levels = facts.tiles->levels;
            round_up = facts.tiles->round_up;
        } else {
            layout.block_height = exr_lines_per_block(layout.compression);
        }
        BRIVANTA_TRY(layout.chunks,
                     count_exr_chunks(tiled, levels, round_up, layout.block_width,
                                      layout.block_height, layout.data_window.width,
                                      layout.data_window.height, cancel_));
        BRIVANTA_TRY(heap, kWalk.sum({heap, table_bytes(count, 2)}));
        // earlier_heaps_ must still exclude this header here. It is added just below, and doing
        // that first would count this header twice.
        BRIVANTA_TRY(const std::uint64_t total,
                     kWalk.sum({peak, heap, table_bytes(count, 6), earlier_heaps_}));
        walk_peak_ = std::max(walk_peak_, total);
        BRIVANTA_TRY(earlier_heaps_, kWalk.sum({earlier_heaps_, heap}));
        // Mask 7 means R, G and B are all present (1 + 2 + 4). Later parts are still walked after
        // a choice, because their chunk counts are needed to find where the offset tables end.
        if (!chosen_ && !facts.type_deep && facts.channels->rgb_mask == 7) {
            const ExrWindow& display = *facts.display_window;
            BRIVANTA_TRY(const std::uint64_t pixels, kWalk.mul(display.width, display.height));
            // Four or three 32-bit floats a pixel over the display window, not the data window.
            // 1920 by 1080 without alpha gives 2073600 * 12 = 24883200 bytes.
            BRIVANTA_TRY(float_bytes_, kWalk.mul(pixels, facts.channels->has_alpha ? 16 : 12));
            BRIVANTA_TRY_VOID(
                check_decoded_dimensions(display.width, display.height, float_bytes_));
            // total_chunks_ and part_count_ do not include this part yet, so they are its first
            // table slot and its zero-based index. Both are raised only after this block.
            layout.chunks_before = total_chunks_;
            chosen_ = layout;
            plan_.part_index = part_count_;
            plan_.display_window = display;
            plan_.data_window = layout.data_window;
            plan_.has_alpha = facts.channels->has_alpha;
        }
        ++part_count_;
        BRIVANTA_TRY(total_chunks_, kWalk.sum({total_chunks_, layout.chunks.all_levels}));
        largest_part_chunks_ = std::max(largest_part_chunks_, layout.chunks.all_levels);
        BRIVANTA_TRY(const std::uint64_t records, kWalk.mul(kThreeHeaderRecords, part_count_));
        BRIVANTA_TRY_VOID(kWalk.fits({records, kHeaderRecord, walk_peak_, 65'536, source_}));
        ++position_;
        return {};
    }

    // The offset tables, the chosen part's level-0 chunks and the two reservations.
    core::Result<ExrDecodePlan> chunk_directory() {
        // run() calls this only after a part was chosen, with position_ at the first offset table.
        const ExrPartLayout& part = *chosen_;
        BRIVANTA_TRY(const std::uint64_t table_bytes_total, kWalk.mul(total_chunks_, 8));
        // The tables hold 8 bytes for each chunk of every part and level. This check also keeps
        // the two sums below from overflowing.
        if (table_bytes_total > bytes_.size() - position_) return directory_error();
        tables_end_ = position_ + table_bytes_total;
        // Tables lie in part order. If the headers end at 500, an earlier part has 10 chunks and
        // the chosen, last one has 4, its table starts at 580 and tables_end_ is 612.
        table_start_ = position_ + 8 * part.chunks_before;

        BRIVANTA_TRY(const std::uint64_t records, kWalk.mul(kHeaderRecord, part_count_));
        BRIVANTA_TRY(const std::uint64_t two_records, kWalk.mul(2, records));
        BRIVANTA_TRY(const std::uint64_t three_records, kWalk.mul(3, records));
        // For a single part this adds three header records, 4128 bytes, to the attribute heaps.
        // The peak below adds four records and 65536 bytes to the walk's own peak.
        BRIVANTA_TRY(const std::uint64_t heaps,
                     kWalk.sum({earlier_heaps_, kHeaderRecord, two_records}));
        BRIVANTA_TRY(const std::uint64_t peak,
                     kWalk.sum({walk_peak_, kHeaderRecord, three_records, 65'536}));

        BRIVANTA_TRY(const std::uint64_t offsets, kWalk.mul(24, total_chunks_));
        BRIVANTA_TRY(const std::uint64_t parts, kWalk.mul(72, part_count_));
        BRIVANTA_TRY(const std::uint64_t part_slots, kWalk.mul(32, part_count_));
        // Grows by 256 bytes a part and stops at 32768 from 128 parts on.
        const std::uint64_t slot_bytes = 8 * std::min<std::uint64_t>(part_slots, 4'096);
        BRIVANTA_TRY(const std::uint64_t chunk_slots, kWalk.mul(24, part.chunks.level_zero));
        BRIVANTA_TRY(const std::uint64_t largest, kWalk.mul(144, largest_part_chunks_));
        BRIVANTA_TRY(const std::uint64_t heap_copies, kWalk.mul(2, heaps));
        BRIVANTA_TRY(const std::uint64_t misc,
                     kWalk.sum({offsets, 96, parts, slot_bytes, chunk_slots, 192, largest,
                                heap_copies, 65'536}));
        // The header walk and the opening are tested separately, each with the source, instead of
        // as one sum.
        BRIVANTA_TRY_VOID(kWalk.fits({source_, peak}));
        BRIVANTA_TRY_VOID(kWalk.fits({source_, heaps, float_bytes_, misc, kOpenFixed}));

        BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel_));
        // The structure of all the level-0 chunks is checked before the block model looks at any
        // payload.
        BRIVANTA_TRY_VOID(walk_chunks(false));
        BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel_));

        BRIVANTA_TRY(const std::uint64_t chunk_offsets, kDecode.mul(16, part.chunks.level_zero));
        BRIVANTA_TRY(const std::uint64_t heap_triples, kDecode.mul(3, heaps));
        // Must be set before the measuring pass, since decode_total_now() builds on it after every
        // block.
        BRIVANTA_TRY(decode_base_, kDecode.sum({std::max(slot_bytes, chunk_offsets), heap_triples,
                                                float_bytes_, kDecodeFixed}));
        BRIVANTA_TRY(const std::uint64_t open_base,
                     kDecode.sum({heaps, float_bytes_, misc, kOpenFixed}));
        BRIVANTA_TRY_VOID(walk_chunks(true));
        BRIVANTA_TRY(const std::uint64_t decode_total, decode_total_now());

        plan_.workspace.width = plan_.display_window.width;
        plan_.workspace.height = plan_.display_window.height;
        plan_.workspace.decoded_maximum = float_bytes_;
        // Never less than the reserve already charged on entry.
        plan_.workspace.header_workspace = std::max(peak, kEntryReserve);
        BRIVANTA_TRY_VOID(kDecode.fits({source_, plan_.workspace.header_workspace}));
        // The larger of the decoding and opening figures is reserved, not their sum. Both already
        // contain float_bytes_, so the check below counts the pixels once more beside the
        // workspace.
        plan_.workspace.decode_workspace = std::max(decode_total, open_base);
        BRIVANTA_TRY_VOID(
            kDecode.fits({source_, float_bytes_, plan_.workspace.decode_workspace}));
        return plan_;
    }

    // The three maxima may come from different blocks, so their sum is at least what the costliest
    // single block needs.
    core::Result<std::uint64_t> decode_total_now() const {
        BRIVANTA_TRY(const std::uint64_t retained, kDecode.mul(2, max_retained_));
        return kDecode.sum({decode_base_, max_row_bytes_, max_block_workspace_, retained});
    }

    // The chosen part's level-0 chunks in table order: their structure, and with `measure` the
    // block model of each.
    core::Result<void> walk_chunks(bool measure) {
        // Visits only level 0, whose entries come first in the part's table. Each chunk is an
        // optional part number, its coordinates, a 32-bit size and the payload, and `at` moves
        // through these in that order.
        const ExrPartLayout& part = *chosen_;
        const bool multipart = (version_ & kVersionMultipart) != 0;
        const ExrWindow& data = part.data_window;
        const std::uint64_t bpp = part.channels.bytes_per_pixel;
        for (std::uint64_t i = 0; i < part.chunks.level_zero; ++i) {
            BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel_));
            const std::uint64_t offset = read_le64(bytes_, table_start_ + 8 * i);
            // A chunk may not start inside the headers or tables. An offset equal to the file size
            // passes here but fails at the first field read.
            if (offset < tables_end_ || offset > bytes_.size()) return directory_error();
            std::size_t at = static_cast<std::size_t>(offset);
            // Reads the next field and advances, or returns false and leaves `at` alone when fewer
            // than 4 bytes remain.
            const auto take_i32 = [&](std::int32_t& value) {
                if (bytes_.size() - at < 4) return false;
                value = read_i32(bytes_, at);
                at += 4;
                return true;
            };
            if (multipart) {
                std::int32_t number = 0;
                // The index is tested for the signed 32-bit range first, so the cast cannot turn a
                // large index into a matching number.
                if (!take_i32(number) || !std::in_range<std::int32_t>(plan_.part_index) ||
                    number != static_cast<std::int32_t>(plan_.part_index)) {
                    return directory_error();
                }
            }
            std::uint32_t width = 0, rows = 0;
            std::uint64_t largest_block = 0;
            if (part.tiled) {
                std::int32_t tile_x = 0, tile_y = 0, level_x = 0, level_y = 0;
                if (!take_i32(tile_x) || !take_i32(tile_y) || !take_i32(level_x) ||
                    !take_i32(level_y) || tile_x < 0 || tile_y < 0 || level_x != 0 ||
                    level_y != 0) {
                    return directory_error();
                }
                // Multiplied in 64 bits, so a huge tile index is caught by the comparison below
                // instead of wrapping to a valid position.
                const std::uint64_t left = std::uint64_t(tile_x) * part.block_width;
                const std::uint64_t top = std::uint64_t(tile_y) * part.block_height;
                if (left > UINT32_MAX || top > UINT32_MAX || left >= data.width ||
                    top >= data.height) {
                    return directory_error();
                }
                // Tiles at the right and bottom edges are clipped. With data 100 wide and 64-wide
                // tiles, tile 1 starts at 64 and is 36 wide.
                width = std::min<std::uint32_t>(data.width - static_cast<std::uint32_t>(left),
                                                part.block_width);
                rows = std::min<std::uint32_t>(data.height - static_cast<std::uint32_t>(top),
                                               part.block_height);
                BRIVANTA_TRY(largest_block, kWalk.mul(part.block_width, part.block_height));
            } else {
                std::int32_t y = 0;
                if (!take_i32(y)) return directory_error();
                // Lines are counted from the top of the data window, which may be negative. With
                // 16-line blocks, a y 20 lines below the top falls in block 1, whose first line is
                // 16.
                const std::int64_t block =
                    (std::int64_t{y} - data.y) / std::int64_t{part.block_height};
                if (block < 0) return directory_error();
                const std::uint64_t first = static_cast<std::uint64_t>(block) * part.block_height;
                if (first > UINT32_MAX || first >= data.height ||
                    std::int64_t{data.y} + static_cast<std::int64_t>(first) > INT32_MAX) {
                    return directory_error();
                }
                width = data.width;
                // The last block may be short: 100 lines in blocks of 16 leave 4 rows for the one
                // starting at 96.
                rows = std::min<std::uint32_t>(data.height - static_cast<std::uint32_t>(first),
                                               part.block_height);
                BRIVANTA_TRY(largest_block, kWalk.mul(part.block_height, data.width));
            }
            std::int32_t size = 0;
            if (!take_i32(size) || size < 0 ||
                static_cast<std::uint64_t>(size) > bytes_.size() - at) {
                return directory_error();
            }
            BRIVANTA_TRY(const std::uint64_t area, kWalk.mul(width, rows));
            BRIVANTA_TRY(const std::uint64_t expected, kWalk.mul(area, bpp));
            BRIVANTA_TRY(const std::uint64_t largest_bytes, kWalk.mul(bpp, largest_block));
            // The stored size is held to the raw size of a full block, not to this block's own
            // `expected`, so a clipped block may take more than its pixels need but not more than
            // a whole one.
            if (static_cast<std::uint64_t>(size) > largest_bytes) return directory_error();
            if (measure) {
                BRIVANTA_TRY(const ExrBlockWorkspace block,
                             estimate_exr_block_workspace(
                                 part.compression,
                                 bytes_.subspan(at, static_cast<std::size_t>(size)), expected,
                                 width, rows,
                                 bytes_.subspan(part.channels.value_offset,
                                                part.channels.value_size),
                                 cancel_));
                max_block_workspace_ = std::max(max_block_workspace_, block.workspace_bytes);
                max_retained_ = std::max(max_retained_, block.retained_bytes);
                // 16 bytes a pixel for the widest block seen, whether or not the part has alpha.
                max_row_bytes_ = std::max(max_row_bytes_, 16 * std::uint64_t{width});
                // The total is tested again after each block, so measuring stops at the first one
                // that takes the file over the ceiling.
                BRIVANTA_TRY(const std::uint64_t total, decode_total_now());
                BRIVANTA_TRY_VOID(kDecode.fits({source_, float_bytes_, total}));
                BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel_));
            }
        }
        return {};
    }

    Bytes bytes_;
    std::uint64_t source_;
    const core::CancelToken& cancel_;
    std::uint32_t version_ = 0;
    std::size_t name_limit_ = 32;
    std::size_t position_ = 0;
    std::uint64_t earlier_heaps_ = 0;
    std::uint64_t walk_peak_ = kWalkPeakStart;
    std::uint64_t part_count_ = 0;
    std::uint64_t total_chunks_ = 0;
    std::uint64_t largest_part_chunks_ = 0;
    std::uint64_t float_bytes_ = 0;
    std::optional<ExrPartLayout> chosen_;
    ExrDecodePlan plan_;
    std::uint64_t tables_end_ = 0;
    std::uint64_t table_start_ = 0;
    std::uint64_t decode_base_ = 0;
    std::uint64_t max_block_workspace_ = 0;
    std::uint64_t max_retained_ = 0;
    std::uint64_t max_row_bytes_ = 0;
};

// Level count and level size of one side, as the format rounds them.
std::uint32_t level_count(std::uint32_t side, bool round_up) {
    // side must be at least 1, which parse_exr_box ensures for window sides. Side 5 has floor_log
    // 2, so it gives 3 levels rounded down (5, 2, 1) and 4 rounded up (5, 3, 2, 1). A power of two
    // gives the same count both ways.
    const std::uint32_t floor_log = static_cast<std::uint32_t>(std::bit_width(side)) - 1;
    return floor_log + 1 + (round_up && !std::has_single_bit(side) ? 1 : 0);
}

// Adding 2^level - 1 before the shift rounds up: side 5 at level 1 is 3, against 2 rounded down.
// The result is at least 1, which matters when the shorter side runs out of levels before the
// longer one.
std::uint64_t level_size(std::uint32_t side, std::uint32_t level, bool round_up) {
    std::uint64_t size = side;
    if (round_up) size += (std::uint64_t{1} << level) - 1;
    return std::max<std::uint64_t>(size >> level, 1);
}

// Rounds up, so a partly filled block counts: 100 pixels in blocks of 64 make 2. The 64-bit size
// keeps the addition from wrapping, and block must not be zero.
std::uint64_t blocks(std::uint64_t size, std::uint32_t block) { return (size + block - 1) / block; }

} // namespace

// Reversed corners are swapped, not refused. Both corners belong to the box, hence the + 1: 0 to
// 1919 is 1920 wide, and the sides of an accepted box are never zero.
std::optional<ExrWindow> parse_exr_box(Bytes value) {
    if (value.size() < 16) return std::nullopt;
    const std::int64_t x_min = read_i32(value, 0), y_min = read_i32(value, 4),
                       x_max = read_i32(value, 8), y_max = read_i32(value, 12);
    const std::int64_t x0 = std::min(x_min, x_max), x1 = std::max(x_min, x_max);
    const std::int64_t y0 = std::min(y_min, y_max), y1 = std::max(y_min, y_max);
    if (x0 < kBoxLowest || y0 < kBoxLowest || x1 > kBoxHighest || y1 > kBoxHighest)
        return std::nullopt;
    return ExrWindow{static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0),
                     static_cast<std::uint32_t>(x1 - x0 + 1),
                     static_cast<std::uint32_t>(y1 - y0 + 1)};
}

// Sums the sample sizes and notes which of R, G, B and A exist. nullopt stands for a malformed
// list, an unsupported one or a cancelled read, so the caller has to check the token afterwards.
std::optional<ExrChannelSummary> parse_exr_channel_list(Bytes value,
                                                        const core::CancelToken& cancel) {
    ExrChannelSummary summary;
    summary.value_size = value.size();
    std::string_view previous;
    std::size_t at = 0;
    for (;;) {
        if (cancel.is_cancelled() || at >= value.size()) return std::nullopt;
        if (value[at] == 0) break;
        // The 256 bytes searched include the NUL, so a channel name has at most 255 bytes,
        // whatever the header's own name limit is.
        const auto rest = text_at(value, at, std::min<std::size_t>(value.size() - at, 256));
        const std::size_t length = rest.find('\0');
        if (length == std::string_view::npos) return std::nullopt;
        const std::string_view name = rest.substr(0, length);
        // Names must come in ascending byte order. Equal neighbours pass, and both are counted.
        if (name < previous) return std::nullopt;
        previous = name;
        const std::size_t fields = at + length + 1;
        if (value.size() - fields < 16) return std::nullopt;
        const std::uint32_t type = read_le32(value, fields);
        const std::uint8_t linear = value[fields + 4];
        // Only sample types 0 to 2 and a sampling step of 1 both ways are accepted. The size model
        // relies on this, since it takes every channel to have a sample at each pixel.
        if (type >= 3 || linear > 1 || read_le32(value, fields + 8) != 1 ||
            read_le32(value, fields + 12) != 1) {
            return std::nullopt;
        }
        // Type 1 is the 16-bit half; the other two take 4 bytes. Three half channels make 6 bytes
        // a pixel.
        summary.bytes_per_pixel += type == 1 ? 2 : 4;
        ++summary.channel_count;
        // Only the bare names count, so a layered channel such as "left.R" adds to the pixel size
        // but not to the mask.
        if (name == "R") summary.rgb_mask |= 1;
        if (name == "G") summary.rgb_mask |= 2;
        if (name == "B") summary.rgb_mask |= 4;
        if (name == "A") summary.has_alpha = true;
        at = fields + 16;
    }
    if (summary.channel_count == 0) return std::nullopt;
    return summary;
}

// Gives the number of chunks over all levels, which sizes the offset table, and that of level 0,
// which is what gets decoded. Scan lines have no levels, so both are equal: 100 lines in blocks of
// 16 make 7.
core::Result<ExrChunkCount> count_exr_chunks(bool tiled, ExrLevelMode levels, bool round_up,
                                             std::uint32_t block_width,
                                             std::uint32_t block_height, std::uint32_t width,
                                             std::uint32_t height,
                                             const core::CancelToken& cancel) {
    if (!tiled) {
        const std::uint64_t count = blocks(height, block_height);
        return ExrChunkCount{count, count};
    }
    BRIVANTA_TRY(const std::uint64_t level_zero,
                 kWalk.mul(blocks(width, block_width), blocks(height, block_height)));
    if (levels == ExrLevelMode::One) return ExrChunkCount{level_zero, level_zero};
    std::uint64_t total = 0;
    const auto add_level = [&](std::uint32_t x_level, std::uint32_t y_level) -> core::Result<void> {
        BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel));
        BRIVANTA_TRY(const std::uint64_t term,
                     kWalk.mul(blocks(level_size(width, x_level, round_up), block_width),
                               blocks(level_size(height, y_level, round_up), block_height)));
        BRIVANTA_TRY(total, kWalk.sum({total, term}));
        return {};
    };
    // Both sides shrink together and the longer one sets the number of levels. For 100 by 50 with
    // 64 by 64 tiles, rounded down, level 0 has 2 tiles and levels 1 to 6 have one each: 8 in all.
    if (levels == ExrLevelMode::Mipmap) {
        const std::uint32_t count = level_count(std::max(width, height), round_up);
        for (std::uint32_t level = 0; level < count; ++level)
            BRIVANTA_TRY_VOID(add_level(level, level));
    } else {
        // Here the sides shrink independently, so each pair of levels has its own tiles. The same
        // 100 by 50 image has 7 * 6 = 42 pairs and 48 tiles, because the six pairs at full width
        // need 2 each.
        const std::uint32_t x_count = level_count(width, round_up);
        const std::uint32_t y_count = level_count(height, round_up);
        for (std::uint32_t y = 0; y < y_count; ++y) {
            for (std::uint32_t x = 0; x < x_count; ++x)
                BRIVANTA_TRY_VOID(add_level(x, y));
        }
    }
    return ExrChunkCount{total, level_zero};
}

core::Result<ExrDecodePlan> plan_exr_decode(Bytes bytes, std::uint64_t source_bytes,
                                            const core::CancelToken& cancel) {
    auto plan = DirectoryWalk(bytes, source_bytes, cancel).run();
    // A cancel that came during the walk takes precedence over its result, whether that was a plan
    // or an error.
    BRIVANTA_TRY_VOID(check_image_read_cancelled(cancel));
    return plan;
}

} // namespace brivanta::image
