/*
 * Reads classic TIFF page by page straight from the caller's bytes. Opening walks the chain of
 * directories from the header, turns each directory into entries and checks them against the
 * supported layout, leaving either a strip list or a bilingual reason for that page. Damage to the
 * chain itself, exceeded limits and cancellation end the open, while a page's own shortcomings
 * only mark that page. Reading a page relies on what the open recorded: it charges memory against
 * the resident ceiling, then copies the strips row by row into an upright BGRA buffer. The source
 * span is never copied, so it has to stay valid from the open to the last read.
 */
#include "image/tiff/pages.hpp"

#include <algorithm>
#include <array>
#include <new>

#include "core/checked_math.hpp"
#include "image/tiff/structure.hpp"

namespace brivanta::image {
namespace {

using core::BilingualText;
using core::Error;
using core::Result;

// 256 MiB. The open applies it to the source size alone; a page read applies it to the sum of
// stored metadata, the caller's resident bytes, the output and one stored row.
constexpr std::uint64_t kResidentCeiling = 268'435'456;
// Bounds the chain walk and is also the reserve size of the page vectors, so they don't reallocate
// while the chain is read.
constexpr std::size_t kMaxPages = 128;

// One 12-byte directory entry. `value_field` keeps its last four bytes in file order: they are the
// value itself when `byte_length` is at most 4, otherwise the file offset of the value. An unknown
// type leaves `size_known` false and `byte_length` 0.
struct TiffPageEntry {
    bool size_known = false;
    std::uint64_t byte_length = 0;
    std::uint32_t count = 0;
    std::array<std::uint8_t, 4> value_field{};
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
};

Error page_storage_error() {
    return Error::budget({"TIFF页驻留量超过256MiB预算", "TIFF page storage exceeds the 256 MiB resident budget"});
}
Error range_error() { return Error::bad_input({"TIFF数据超出固定来源范围", "TIFF data exceeds the fixed source range"}); }

// Turns the token's state into a Result, so callers can leave through BRIVANTA_TRY_VOID at each
// step.
Result<void> check_cancel(const core::CancelToken& cancel) {
    if (cancel.is_cancelled()) return tiff_cancelled_error();
    return {};
}

// The bytes at `offset`, or the fixed-range error.
Result<std::span<const std::uint8_t>> read_tiff_at(std::span<const std::uint8_t> source, std::uint64_t offset,
                                                   std::uint64_t length) {
    // The sum is checked for overflow before it is compared, so a huge offset cannot wrap round to
    // a small end. An end equal to the source size is allowed. The result is a view into the
    // source, not a copy.
    const auto end = core::checked_add(offset, length);
    if (!end || *end > source.size()) return range_error();
    return source.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
}

// A page-level finding: it becomes the page's reason instead of ending the open.
struct PageReason {
    BilingualText text;
};
using PageResult = std::expected<std::uint32_t, PageReason>;
PageReason reason(const char* zh, const char* en) { return {{zh, en}}; }

// Typed lookups over one directory's entries. It holds only views, so the source and the entry
// vector must outlive it.
class PageAnalysis {
public:
    PageAnalysis(std::span<const std::uint8_t> source, bool big_endian, std::span<const TiffPageEntry> entries)
        : source_(source), big_endian_(big_endian), entries_(entries) {}

    const TiffPageEntry* find(std::uint16_t tag) const {
        // The first match wins when a tag occurs twice; read_page_entries has by then set a reason
        // for such a page, so its strips are not used.
        const auto it = std::find_if(entries_.begin(), entries_.end(), [tag](const TiffPageEntry& e) { return e.tag == tag; });
        return it == entries_.end() ? nullptr : &*it;
    }

    // Reads a tag as exactly `expected` integers of 16 bits (type 3) or 32 bits (type 4), widened
    // to 32 bits. Any other type or count is a reason, so callers may index the result up to
    // `expected` without another check.
    std::expected<std::vector<std::uint32_t>, PageReason> array(const TiffPageEntry& entry, std::uint64_t expected) const {
        if ((entry.type != 3 && entry.type != 4) || entry.count != expected)
            return std::unexpected(reason("TIFF标签类型或元素数不受支持", "Unsupported TIFF tag type or element count"));
        if (!entry.size_known) return std::unexpected(reason("TIFF标签类型不受支持", "Unsupported TIFF tag type"));
        if (entry.byte_length > 1'048'576)
            return std::unexpected(reason("TIFF标签超过元数据预算", "TIFF tag exceeds the metadata budget"));
        std::span<const std::uint8_t> bytes = entry.value_field;
        // Values of up to four bytes sit in the entry itself, starting at its first byte in either
        // byte order: a big-endian 16-bit 8 is stored as 00 08 00 00, and reading the first two
        // bytes gives 8. Three 16-bit values take 6 bytes, so the field is then an offset into the
        // source.
        if (entry.byte_length > 4) {
            const auto at = read_tiff_at(source_, read_tiff_uint(entry.value_field, 4, big_endian_), entry.byte_length);
            if (!at) return std::unexpected(PageReason{at.error().message()});
            bytes = *at;
        }
        const std::size_t width = entry.type == 3 ? 2 : 4;
        std::vector<std::uint32_t> values;
        values.reserve(entry.count);
        for (std::size_t i = 0; i < entry.count; ++i)
            values.push_back(static_cast<std::uint32_t>(read_tiff_uint(bytes.subspan(i * width), width, big_endian_)));
        return values;
    }

    // The fallback stands in only for an absent tag. A tag that is present with the wrong type or
    // more than one element still yields a reason.
    PageResult value(std::uint16_t tag, std::optional<std::uint32_t> fallback = std::nullopt) const {
        const TiffPageEntry* entry = find(tag);
        if (entry == nullptr) {
            if (fallback) return *fallback;
            return std::unexpected(reason("TIFF页缺少必要标签", "TIFF page is missing a required tag"));
        }
        auto values = array(*entry, 1);
        if (!values) return std::unexpected(values.error());
        return values->front();
    }

private:
    std::span<const std::uint8_t> source_;
    bool big_endian_;
    std::span<const TiffPageEntry> entries_;
};

// Unwraps an expected value or returns its reason from the enclosing function. It expands to
// several statements, so it cannot be the unbraced body of an `if`, and its temporary is named
// after the line, so two uses cannot share one.
#define TIFF_PAGE_TRY(declaration, expression)          \
    auto BRIVANTA_CONCAT(page_try_, __LINE__) = (expression); \
    if (!BRIVANTA_CONCAT(page_try_, __LINE__)) return std::unexpected(BRIVANTA_CONCAT(page_try_, __LINE__).error()); \
    declaration = *BRIVANTA_CONCAT(page_try_, __LINE__)

// The format rules of a page; the first one that fails is its reason.
std::expected<void, PageReason> analyze_layout(const PageAnalysis& page, TiffPageRecord& record,
                                               TiffStripList& list, std::uint64_t source_size,
                                               const core::CancelToken& cancel) {
    // The rules run from general to specific, and the order decides which reason the user sees
    // when a page breaks several. The caller must have checked that the height is at least 1,
    // because the strip count below subtracts 1 from it.
    if (page.find(330) != nullptr) return std::unexpected(reason("TIFF分页暂不读取子IFD", "TIFF pages do not support SubIFDs yet"));
    TIFF_PAGE_TRY(const std::uint32_t compression, page.value(259, 1));
    if (compression != 1) return std::unexpected(reason("TIFF分页仅支持无压缩strips", "TIFF pages support uncompressed strips only"));
    TIFF_PAGE_TRY(const std::uint32_t fill_order, page.value(266, 1));
    if (fill_order != 1) return std::unexpected(reason("TIFF分页仅支持正常位序FillOrder=1", "TIFF pages support FillOrder=1 only"));
    TIFF_PAGE_TRY(const std::uint32_t photometric, page.value(262));
    TIFF_PAGE_TRY(const std::uint32_t planar, page.value(284, 1));
    if (photometric != 2 || planar != 1) return std::unexpected(reason("TIFF分页仅支持chunky RGB/RGBA", "TIFF pages support chunky RGB/RGBA only"));
    TIFF_PAGE_TRY(const std::uint32_t samples, page.value(277, 1));
    if (samples != 3 && samples != 4) return std::unexpected(reason("TIFF通道数不受支持", "Unsupported TIFF channel count"));
    const TiffPageEntry* bits_entry = page.find(258);
    if (bits_entry == nullptr) return std::unexpected(reason("TIFF页缺少必要标签", "TIFF page is missing a required tag"));
    // One entry per sample is required: an RGB page needs 8, 8, 8, and a single 8 meant for all
    // channels is turned down by the count check.
    TIFF_PAGE_TRY(const auto bits, page.array(*bits_entry, samples));
    if (std::any_of(bits.begin(), bits.end(), [](std::uint32_t b) { return b != 8; }))
        return std::unexpected(reason("TIFF分页仅支持8位样本", "TIFF pages support 8-bit samples only"));
    if (const TiffPageEntry* format = page.find(339)) {
        TIFF_PAGE_TRY(const auto formats, page.array(*format, samples));
        if (std::any_of(formats.begin(), formats.end(), [](std::uint32_t f) { return f != 1; }))
            return std::unexpected(reason("TIFF分页仅支持无符号整数样本", "TIFF pages support unsigned integer samples only"));
    }
    const TiffPageEntry* extra = page.find(338);
    if (samples == 4) {
        if (extra == nullptr) return std::unexpected(reason("TIFF RGBA须明确声明直alpha", "TIFF RGBA must explicitly declare unassociated alpha"));
        // Not unwrapped with the macro, so a wrong type or count gives the same alpha reason as a
        // wrong value.
        auto kinds = page.array(*extra, 1);
        if (!kinds || kinds->front() != 2) return std::unexpected(reason("TIFF RGBA仅支持直alpha", "TIFF RGBA supports unassociated alpha only"));
    } else if (extra != nullptr) {
        return std::unexpected(reason("TIFF RGB不支持额外样本", "TIFF RGB does not support extra samples"));
    }
    // Set before the strip checks, so a page that fails one of the later rules is still listed
    // with its pixel kind.
    record.pixel_kind = samples == 4 ? 3 : 2;
    for (std::uint16_t tile_tag = 322; tile_tag <= 325; ++tile_tag)
        if (page.find(tile_tag) != nullptr) return std::unexpected(reason("TIFF分页暂不读取tiles", "TIFF pages do not support tiles yet"));
    TIFF_PAGE_TRY(const std::uint32_t predictor, page.value(317, 1));
    if (predictor != 1) return std::unexpected(reason("TIFF分页不支持预测器", "TIFF pages do not support predictors"));
    // Without the tag the largest 32-bit value applies, which makes the division below give 0 and
    // the whole page a single strip.
    TIFF_PAGE_TRY(const std::uint32_t rows_per_strip, page.value(278, 4'294'967'295u));
    if (rows_per_strip == 0) return std::unexpected(reason("TIFF RowsPerStrip必须大于0", "TIFF RowsPerStrip must be positive"));
    // Rounds up without overflowing: a height of 10 with 4 rows per strip gives 9 / 4 + 1 = 3
    // strips, holding 4, 4 and 2 rows.
    const std::uint32_t strip_count = (record.height - 1) / rows_per_strip + 1;
    const TiffPageEntry* offsets_entry = page.find(273);
    const TiffPageEntry* counts_entry = page.find(279);
    if (offsets_entry == nullptr || counts_entry == nullptr)
        return std::unexpected(reason("TIFF页缺少必要标签", "TIFF page is missing a required tag"));
    // Both arrays must have exactly `strip_count` elements, which is what makes indexing them by
    // `i` in the loop valid.
    TIFF_PAGE_TRY(const auto offsets, page.array(*offsets_entry, strip_count));
    TIFF_PAGE_TRY(const auto counts, page.array(*counts_entry, strip_count));
    std::vector<TiffStrip> strips;
    strips.reserve(strip_count);
    std::uint64_t covered = 0;
    for (std::uint32_t i = 0; i < strip_count; ++i) {
        // Cancellation can only leave here as a page reason; open_tiff_pages looks at the token
        // again after the analysis and ends the open before this page is stored.
        if (cancel.is_cancelled()) return std::unexpected(PageReason{tiff_cancelled_error().message()});
        const std::uint64_t first_row = std::uint64_t{i} * rows_per_strip;
        if (first_row > UINT32_MAX) return std::unexpected(reason("TIFF strip行数溢出", "TIFF strip row count overflow"));
        // The last strip takes only the rows that are left: with height 10 and 4 rows per strip,
        // strip 2 starts at row 8 and gets min(4, 2) = 2.
        const std::uint32_t rows = static_cast<std::uint32_t>(std::min<std::uint64_t>(rows_per_strip, record.height - first_row));
        // Offsets below 8 would point into the file header. The byte count must match exactly,
        // with no padding: 4 rows of 100 RGB pixels need 4 × 100 × 3 = 1200 bytes. The product is
        // taken in 64 bits. read_tiff_page depends on this when it steps from row to row.
        if (offsets[i] < 8 || counts[i] != std::uint64_t{rows} * record.width * samples)
            return std::unexpected(reason("TIFF strip字节数与行布局不一致", "TIFF strip byte count does not match its rows"));
        if (std::uint64_t{offsets[i]} + counts[i] > source_size) return std::unexpected(PageReason{range_error().message()});
        strips.push_back({offsets[i], static_cast<std::uint32_t>(first_row), rows});
        covered += rows;
    }
    if (covered != record.height) return std::unexpected(reason("TIFF strips没有覆盖完整页", "TIFF strips do not cover the page"));
    // The list is filled only after every rule has passed, so present strips mean a page that can
    // be read.
    list.strips = std::move(strips);
    list.samples_per_pixel = samples;
    return {};
}

// Builds the record in stages, so a page that fails still carries what was found before the
// failure. The strip list it returns has strips only when the record has no reason.
std::pair<TiffPageRecord, TiffStripList> analyze_tiff_page(std::span<const std::uint8_t> source, bool big_endian,
                                                           std::span<const TiffPageEntry> entries, std::uint32_t index,
                                                           std::optional<BilingualText> entry_reason,
                                                           const core::CancelToken& cancel) {
    TiffPageRecord record;
    record.index = index;
    TiffStripList list;
    const PageAnalysis page(source, big_endian, entries);
    // Returns the record as filled so far, paired with a fresh, empty strip list.
    const auto fail = [&](PageReason why) {
        record.reason = std::move(why.text);
        return std::pair{record, TiffStripList{}};
    };
    const auto width = page.value(256);
    if (!width) return fail(width.error());
    const auto height = page.value(257);
    if (!height) return fail(height.error());
    // Recorded before the limits are tested, so an oversized page is listed with its stored size
    // while its upright size stays 0.
    record.width = *width;
    record.height = *height;
    // The product is computed in 64 bits and may reach the limit: 8000 × 4000 = 32,000,000 passes.
    // These bounds also keep the later output size, at most 128,000,000 bytes, well clear of
    // overflow.
    if (record.width < 1 || record.width > 65'535 || record.height < 1 || record.height > 65'535 ||
        std::uint64_t{record.width} * record.height > 32'000'000)
        return fail(reason("TIFF页超过65535单边或3200万像素上限", "TIFF page exceeds the 65535-side or 32-megapixel limit"));
    record.upright_width = record.width;
    record.upright_height = record.height;
    if (page.find(274) != nullptr) {
        const auto tag = page.value(274);
        if (!tag || *tag < 1 || *tag > 8) return fail(reason("TIFF方向标签无效", "Invalid TIFF orientation tag"));
        // Maps the file's orientation tag, 1 to 8, to the codes that upright_position understands.
        // Tag 6 becomes code 1, and index 0 is never used because the tag was checked just above.
        static constexpr std::array<std::uint8_t, 9> kCode = {0, 0, 4, 2, 5, 6, 1, 7, 3};
        record.orientation = kCode[*tag];
        // Tags 5 to 8 map to codes 6, 1, 7 and 3, the ones for which upright_position exchanges
        // the axes, so the upright size is exchanged as well.
        if (*tag >= 5) std::swap(record.upright_width, record.upright_height);
    }
    // A finding from the entries is applied only here, after size and orientation, so the page is
    // still listed with its dimensions. A missing or invalid size therefore takes precedence as
    // the reason.
    if (entry_reason) return fail(PageReason{*entry_reason});
    const auto analyzed = analyze_layout(page, record, list, source.size(), cancel);
    if (!analyzed) return fail(analyzed.error());
    return {record, std::move(list)};
}

#undef TIFF_PAGE_TRY

// Reads one directory's entries; duplicate tags, unknown types and external values outside the
// source become the page's reason rather than ending the open.
Result<std::vector<TiffPageEntry>> read_page_entries(std::span<const std::uint8_t> source, bool big_endian,
                                                     std::span<const std::uint8_t> directory, std::uint64_t& external,
                                                     std::optional<BilingualText>& entry_reason,
                                                     const core::CancelToken& cancel) {
    const std::size_t count = directory.size() / 12;
    std::vector<TiffPageEntry> entries;
    try {
        entries.reserve(count);
    } catch (const std::bad_alloc&) {
        return Error::budget({"TIFF缓冲分配失败", "TIFF buffer allocation failed"});
    }
    // Storage larger than asked for is refused rather than left out of the accounting.
    if (entries.capacity() != count) return page_storage_error();
    for (std::size_t i = 0; i < count; ++i) {
        BRIVANTA_TRY_VOID(check_cancel(cancel));
        const auto raw = directory.subspan(i * 12, 12);
        TiffPageEntry entry;
        entry.tag = static_cast<std::uint16_t>(read_tiff_uint(raw, 2, big_endian));
        entry.type = static_cast<std::uint16_t>(read_tiff_uint(raw.subspan(2), 2, big_endian));
        entry.count = static_cast<std::uint32_t>(read_tiff_uint(raw.subspan(4), 4, big_endian));
        std::copy_n(raw.begin() + 8, 4, entry.value_field.begin());
        const std::uint64_t element = tiff_type_size(entry.type);
        entry.size_known = element != 0;
        // The multiplication is done in 64 bits, so a 32-bit count cannot wrap. For an unknown
        // type it gives 0, which skips the external-value check below.
        entry.byte_length = entry.count * element;
        // Compares with the entries already stored, since this one is appended only at the end of
        // the loop. Later findings overwrite earlier ones, so the page shows the last one.
        if (std::any_of(entries.begin(), entries.end(), [&](const TiffPageEntry& e) { return e.tag == entry.tag; }))
            entry_reason = BilingualText{"TIFF页含重复标签", "TIFF page contains duplicate tags"};
        if (!entry.size_known)
            entry_reason = BilingualText{"TIFF页含不支持的标签类型", "TIFF page contains an unsupported tag type"};
        if (entry.byte_length > 4) {
            if (!read_tiff_at(source, read_tiff_uint(entry.value_field, 4, big_endian), entry.byte_length))
                entry_reason = BilingualText{"TIFF页的外置标签超出来源范围", "TIFF page has an out-of-range external tag"};
            // `external` belongs to the caller and runs across all directories, so the limit holds
            // for the whole document. An out-of-range value is counted too, and going over the
            // limit ends the open instead of marking the page.
            external += entry.byte_length;
            if (external > kTiffMaxExternalMetadata)
                return Error::budget({"TIFF外置元数据超过1MiB上限", "TIFF external metadata exceeds the 1 MiB limit"});
        }
        entries.push_back(entry);
    }
    return entries;
}

// Where the stored pixel (x, y) of a W × H page goes in the upright output.
std::pair<std::uint32_t, std::uint32_t> upright_position(std::uint8_t code, std::uint32_t x, std::uint32_t y,
                                                         std::uint32_t w, std::uint32_t h) {
    // For a stored page 3 wide and 2 high with code 1, (0, 0) goes to (1, 0) and (2, 1) goes to
    // (0, 2), within an upright image 2 wide and 3 high. Each code maps pixels one to one, so the
    // whole output gets written. The subtractions need x < w and y < h.
    switch (code) {
    case 1: return {h - 1 - y, x};
    case 2: return {w - 1 - x, h - 1 - y};
    case 3: return {y, w - 1 - x};
    case 4: return {w - 1 - x, y};
    case 5: return {x, h - 1 - y};
    case 6: return {y, x};
    case 7: return {h - 1 - y, w - 1 - x};
    default: return {x, y};
    }
}

} // namespace

Result<TiffPages> open_tiff_pages(std::span<const std::uint8_t> source, const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_cancel(cancel));
    if (source.size() > kResidentCeiling)
        return Error::budget({"TIFF来源超过256MiB上限", "TIFF source exceeds the 256 MiB input limit"});
    // The size test comes first, since the two order bytes, the magic number and the first
    // directory offset are all read from these 8 bytes.
    if (source.size() < 8 || source[0] != source[1] || (source[0] != 'I' && source[0] != 'M'))
        return Error::bad_input({"TIFF字节序文件头无效", "Invalid TIFF byte-order header"});
    TiffPages document;
    document.source = source;
    document.big_endian = source[0] == 'M';
    const std::uint64_t magic = read_tiff_uint(source.subspan(2), 2, document.big_endian);
    if (magic == 43) return Error::unavailable({"TIFF分页暂不支持BigTIFF", "TIFF pages do not support BigTIFF yet"});
    if (magic != 42) return Error::bad_input({"TIFF文件头无效", "Invalid TIFF header"});
    document.pages.reserve(kMaxPages);
    document.strip_lists.reserve(kMaxPages);
    std::vector<std::uint64_t> visited;
    visited.reserve(kMaxPages);
    std::uint64_t external = 0;
    std::uint64_t offset = read_tiff_uint(source.subspan(4), 4, document.big_endian);
    // An offset of 0 ends the chain. Pages are numbered in chain order, which need not be their
    // order in the file.
    while (offset != 0) {
        BRIVANTA_TRY_VOID(check_cancel(cancel));
        // A repeated offset would loop for ever. A chain of exactly 128 directories is accepted,
        // because the loop ends on the 0 offset before this test; a 129th fails here.
        if (visited.size() == kMaxPages || std::find(visited.begin(), visited.end(), offset) != visited.end())
            return Error::bad_input({"TIFF主IFD链有环或超过128页", "TIFF main IFD chain cycles or exceeds 128 pages"});
        if (offset < 8) return Error::bad_input({"TIFF的IFD位置无效", "Invalid TIFF IFD offset"});
        visited.push_back(offset);
        BRIVANTA_TRY(const auto count_field, read_tiff_at(source, offset, 2));
        const std::uint64_t count = read_tiff_uint(count_field, 2, document.big_endian);
        if (count > kTiffMaxTags) return Error::budget({"TIFF每个IFD最多256个标签", "TIFF IFD exceeds the 256-tag limit"});
        // Takes the entries and the 4-byte offset of the next directory in one view: 3 entries
        // make 3 × 12 + 4 = 40 bytes, with the next offset at byte 36. A directory cut short at
        // the end of the source ends the open.
        BRIVANTA_TRY(const auto directory, read_tiff_at(source, offset + 2, count * 12 + 4));
        std::optional<BilingualText> entry_reason;
        BRIVANTA_TRY(const auto entries, read_page_entries(source, document.big_endian, directory.first(count * 12),
                                                           external, entry_reason, cancel));
        auto [record, list] = analyze_tiff_page(source, document.big_endian, entries,
                                                static_cast<std::uint32_t>(document.pages.size()), entry_reason, cancel);
        // Must come before the page is stored: a cancellation noticed during the strip checks
        // arrives as an ordinary page reason and would otherwise be kept as one.
        BRIVANTA_TRY_VOID(check_cancel(cancel));
        // The two vectors grow together, so one index serves both the record and its strips.
        document.pages.push_back(std::move(record));
        document.strip_lists.push_back(std::move(list));
        offset = read_tiff_uint(directory.subspan(count * 12), 4, document.big_endian);
    }
    if (document.pages.empty()) return Error::bad_input({"TIFF主IFD链为空", "TIFF main IFD chain is empty"});
    return document;
}

Result<DecodedImage> read_tiff_page(const TiffPages& document, std::size_t index, std::uint64_t output_budget,
                                    std::uint64_t resident_bytes, const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_cancel(cancel));
    std::uint64_t resident = std::uint64_t{kMaxPages} * 56 + std::uint64_t{kMaxPages} * 32;
    // Reason texts and strip vectors are charged by capacity, not length. A strip record takes 16
    // bytes, so room for 1,000 strips adds 16,000.
    for (std::size_t i = 0; i < document.pages.size(); ++i) {
        if (document.pages[i].reason) resident += document.pages[i].reason->zh.capacity() + document.pages[i].reason->en.capacity();
        if (document.strip_lists[i].strips) resident += 16 * document.strip_lists[i].strips->capacity();
    }
    const auto total = core::checked_add(resident, resident_bytes);
    if (!total || *total > kResidentCeiling) return page_storage_error();
    BRIVANTA_TRY_VOID(check_cancel(cancel));
    if (index >= document.pages.size()) return Error::bad_input({"TIFF页索引越界", "TIFF page index is out of range"});
    const TiffPageRecord& page = document.pages[index];
    const TiffStripList& list = document.strip_lists[index];
    // Absent strips mark a page that the open turned down; its stored reason becomes the error,
    // with a general text if none was recorded.
    if (!list.strips) return Error::unavailable(page.reason.value_or(BilingualText{"TIFF页不受支持", "Unsupported TIFF page"}));
    // Four output bytes per pixel whatever the sample count, so 100 × 50 pixels need 20,000 bytes.
    // Turning the page does not change this total.
    const std::uint64_t output = std::uint64_t{page.width} * page.height * 4;
    if (output > output_budget) return Error::budget({"TIFF页超过当前读取预算", "TIFF page exceeds the current output budget"});
    const std::uint64_t row_bytes = std::uint64_t{page.width} * list.samples_per_pixel;
    const auto with_output = core::checked_add(*total, output);
    if (!with_output || *with_output + row_bytes > kResidentCeiling) return page_storage_error();

    DecodedImage image;
    try {
        image.pixels.pixels.reserve(static_cast<std::size_t>(output));
    } catch (const std::bad_alloc&) {
        return Error::budget({"TIFF缓冲分配失败", "TIFF buffer allocation failed"});
    }
    // The budget was checked with `output` bytes, so a larger allocation would break that sum. The
    // resize that follows stays within the reserved storage and does not reallocate.
    if (image.pixels.pixels.capacity() != output) return page_storage_error();
    image.pixels.pixels.resize(static_cast<std::size_t>(output), 0);
    std::uint8_t* out = image.pixels.pixels.data();
    for (const TiffStrip& strip : *list.strips) {
        for (std::uint32_t r = 0; r < strip.rows; ++r) {
            BRIVANTA_TRY_VOID(check_cancel(cancel));
            // Rows lie back to back in a strip: with an offset of 8 and 300 bytes per row, row 2
            // starts at 608. The range is checked again against the source the document holds now.
            BRIVANTA_TRY(const auto row, read_tiff_at(document.source, strip.offset + r * row_bytes, row_bytes));
            const std::uint32_t y = strip.first_row + r;
            for (std::uint32_t x = 0; x < page.width; ++x) {
                const std::uint8_t* sample = row.data() + std::size_t{x} * list.samples_per_pixel;
                const auto [ox, oy] = upright_position(page.orientation, x, y, page.width, page.height);
                // The index uses the upright width, not the stored one. In the 3 × 2 example with
                // code 1, the pixel for (0, 2) starts at (2 × 2 + 0) × 4 = 16.
                std::uint8_t* pixel = out + (std::size_t{oy} * page.upright_width + ox) * 4;
                // Samples are stored as RGB and the output is BGR, so the first and third change
                // places. Alpha is copied as it stands, without multiplying the colours, and RGB
                // pages become opaque.
                pixel[0] = sample[2];
                pixel[1] = sample[1];
                pixel[2] = sample[0];
                pixel[3] = list.samples_per_pixel == 4 ? sample[3] : 255;
            }
        }
    }
    BRIVANTA_TRY_VOID(check_cancel(cancel));
    // The visible size is the upright one, while the encoded size keeps the stored dimensions.
    image.pixels.width = page.upright_width;
    image.pixels.height = page.upright_height;
    image.width = page.upright_width;
    image.height = page.upright_height;
    image.encoded_width = page.width;
    image.encoded_height = page.height;
    // Tells which turn the loop above has already made; the pixels need no further turning.
    image.orientation = static_cast<ImageOrientation>(page.orientation);
    image.source_color_type = list.samples_per_pixel == 4 ? SourceColorType::Rgba8 : SourceColorType::Rgb8;
    image.source_format = ImageSourceFormat::Tiff;
    // The size of the whole file, not of this page's strips.
    image.encoded_size = document.source.size();
    return image;
}

} // namespace brivanta::image
