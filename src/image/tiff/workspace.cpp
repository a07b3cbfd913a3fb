/*
 * Estimates the memory that decoding a TIFF's first image needs, and refuses the file before any
 * pixel is decoded when 256 MiB cannot hold it. check_tiff_workspace parses the header, installs
 * two callbacks in a walk state and starts the directory walk. The first callback,
 * check_tiff_sample_support, turns a JPEG chunk's frame header into a byte estimate. The second
 * passes the first directory's entries and the largest estimate to check_tiff_budget, whose record
 * comes back through a captured local. Failures are kept apart as budget, unsupported-model,
 * damaged-directory and cancellation errors.
 */
#include "image/tiff/workspace.hpp"

#include <algorithm>
#include <optional>

#include "core/checked_math.hpp"

namespace brivanta::image {

namespace {

using core::Error;

constexpr std::uint64_t kCeiling = 268'435'456;
// Charged to the header stage and to each JPEG chunk estimate, and also held back when the source
// size is admitted.
constexpr std::uint64_t kFixedWorkspace = 4'194'304;
constexpr std::uint64_t kCodecWorkspace = 2'097'152;
// Not sufficient by itself: a 16-bit RGBA image of 20,000,000 pixels passes this limit, yet needs
// 160,000,000 bytes for the output and as many for the source samples, which together exceed the
// ceiling.
constexpr std::uint64_t kMaxPixels = 32'000'000;

// Tag numbers from the TIFF standard. The enum is unscoped so that a name converts directly to the
// 16-bit tag parameter of the lookup functions.
enum Tag : std::uint16_t {
    kImageWidth = 256,
    kImageLength = 257,
    kBitsPerSample = 258,
    kCompression = 259,
    kPhotometric = 262,
    kSamplesPerPixel = 277,
    kRowsPerStrip = 278,
    kStripByteCounts = 279,
    kPlanarConfiguration = 284,
    kTileWidth = 322,
    kTileLength = 323,
    kTileOffsets = 324,
    kTileByteCounts = 325,
    kExtraSamples = 338,
    kSampleFormat = 339,
    kJpegTables = 347,
};

// Also the answer when a size calculation overflows 64 bits, since such a size could not fit the
// budget either.
Error tiff_budget_error() {
    return Error::budget({"TIFF来源与解码工作区超过256MiB预算",
                          "TIFF source and decode workspace exceed the 256 MiB budget"});
}

// For well-formed files whose model the decoder does not take; contradictory or incomplete tags
// get the directory error instead.
Error tiff_unsupported_error() {
    return Error::bad_input({"TIFF样本或压缩模型不受当前后端支持",
                             "TIFF samples or compression are unsupported by the current decoder"});
}

core::Result<void> check_tiff_cancel(const core::CancelToken& cancel) {
    if (cancel.is_cancelled()) return tiff_cancelled_error();
    return {};
}

// The first entry with this tag, or null when there is none. The pointer refers into the caller's
// span and is valid only as long as that is. Callers use it where presence itself matters or where
// they need the count.
const TiffTagEntry* find_tag(std::span<const TiffTagEntry> entries, std::uint16_t tag) {
    const auto found = std::ranges::find_if(entries, [tag](const TiffTagEntry& e) { return e.tag == tag; });
    return found == entries.end() ? nullptr : &*found;
}

// 1 when absent; every value must equal the first.
core::Result<std::uint64_t> read_uniform_tiff_tag(std::span<const TiffTagEntry> entries,
                                                  bool big_endian, std::uint16_t tag,
                                                  const core::CancelToken& cancel) {
    const TiffTagEntry* entry = find_tag(entries, tag);
    if (entry == nullptr) return 1;
    // Guarantees that element 0 exists for the read below.
    if (entry->count == 0) return make_tiff_directory_error();
    BRIVANTA_TRY(const std::uint64_t first, read_tiff_value_array(*entry, big_endian, 0));
    for (std::uint64_t i = 1; i < entry->count; ++i) {
        // Polled for each value because the count comes from the file and may be large.
        BRIVANTA_TRY_VOID(check_tiff_cancel(cancel));
        BRIVANTA_TRY(const std::uint64_t value, read_tiff_value_array(*entry, big_endian, i));
        // Per-channel depths such as 5, 6, 5 are refused as unsupported, while 8, 8, 8 yields 8.
        if (value != first) return tiff_unsupported_error();
    }
    return first;
}

// The length of the longest tag value, 0 for an empty directory; it scales the header stage's
// allowance for value arrays.
std::uint64_t max_tiff_value_count(std::span<const TiffTagEntry> entries) {
    std::uint64_t most = 0;
    for (const TiffTagEntry& entry : entries) most = std::max(most, entry.count);
    return most;
}

// Channels per pixel after and before colour conversion. They size the output and the raw samples
// separately, and differ only for four-ink images, which are read as 4 channels and written as 3.
struct SampleLayout {
    std::uint64_t output_channels = 0; // K
    std::uint64_t source_channels = 0; // L
};

// The layouts the decoder supports; J is the colour samples, alpha whether an extra sample is one.
std::optional<SampleLayout> sample_layout(std::uint64_t j, bool alpha, std::uint64_t photometric,
                                          std::uint64_t format, std::uint64_t bits,
                                          std::uint64_t samples) {
    // Grey or bilevel. With j and samples both 1 there can be no extra sample, so grey with alpha
    // is not accepted.
    if (j == 1 && (photometric == 0 || photometric == 1) && format == 1 &&
        (bits == 1 || bits == 8 || bits == 16) && samples == 1)
        return SampleLayout{1, 1};
    // A fourth channel counts when it is declared as alpha or when RGB comes with four samples and
    // no extra-sample tag. An extra sample of another kind leaves the count at 3.
    const std::uint64_t rgb_channels = (j == 4 || alpha) ? 4 : 3;
    if ((j == 3 || j == 4) && photometric == 2 &&
        ((format == 1 && (bits == 8 || bits == 16)) || (format == 3 && bits == 32)))
        return SampleLayout{rgb_channels, rgb_channels};
    // Separated (CMYK) colour: four inks in, RGB out, and no alpha beside them.
    if (j == 4 && photometric == 5 && format == 1 && (bits == 8 || bits == 16) && !alpha)
        return SampleLayout{3, 4};
    return std::nullopt;
}

// Adds terms in order, each overflow or a total above 256 MiB the budget error.
core::Result<std::uint64_t> sum_within_ceiling(std::initializer_list<std::uint64_t> terms) {
    std::uint64_t total = 0;
    for (const std::uint64_t term : terms) {
        const auto next = core::checked_add(total, term);
        if (!next) return tiff_budget_error();
        total = *next;
    }
    return total;
}

// Multiplies in order and stops at the first 64-bit overflow, so a huge tag value cannot wrap
// around to a small, acceptable size.
core::Result<std::uint64_t> product(std::initializer_list<std::uint64_t> factors) {
    std::uint64_t total = 1;
    for (const std::uint64_t factor : factors) {
        const auto next = core::checked_mul(total, factor);
        if (!next) return tiff_budget_error();
        total = *next;
    }
    return total;
}

} // namespace

// Validates in dependency order: dimensions, sample counts, layout, chunk geometry, then
// compression. The early range checks keep the later arithmetic bounded. `resident` is memory
// already in use and is added to both stage totals.
core::Result<FormatWorkspace> check_tiff_budget(std::span<const TiffTagEntry> entries,
                                                bool big_endian, std::uint64_t jpeg_allowance,
                                                std::uint64_t resident,
                                                const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_tiff_cancel(cancel));
    BRIVANTA_TRY(const std::uint64_t width, read_tiff_single_value(entries, big_endian, kImageWidth, 0));
    BRIVANTA_TRY(const std::uint64_t height, read_tiff_single_value(entries, big_endian, kImageLength, 0));
    // Absent dimensions read as 0 and fail here. Each side is limited before the multiplication,
    // which therefore stays below 2^32.
    if (width < 1 || width > 65'535 || height < 1 || height > 65'535 || width * height > kMaxPixels)
        return tiff_budget_error();
    const std::uint64_t pixels = width * height;
    BRIVANTA_TRY(const std::uint64_t samples, read_tiff_single_value(entries, big_endian, kSamplesPerPixel, 1));
    if (samples < 1 || samples > 65'535) return make_tiff_directory_error();
    BRIVANTA_TRY(const std::uint64_t bits, read_uniform_tiff_tag(entries, big_endian, kBitsPerSample, cancel));
    // Either one depth for all samples or one for each; a three-sample image with two depths is
    // contradictory.
    if (const TiffTagEntry* entry = find_tag(entries, kBitsPerSample);
        entry != nullptr && entry->count != 1 && entry->count != samples)
        return make_tiff_directory_error();
    BRIVANTA_TRY(const std::uint64_t format, read_uniform_tiff_tag(entries, big_endian, kSampleFormat, cancel));
    std::uint64_t extra_count = 0;
    bool alpha = false;
    if (const TiffTagEntry* extra = find_tag(entries, kExtraSamples)) {
        extra_count = extra->count;
        // Keeps `samples - extra_count` below from wrapping around zero.
        if (extra_count > samples) return make_tiff_directory_error();
        if (extra_count > 0) {
            BRIVANTA_TRY(const std::uint64_t first, read_tiff_value_array(*extra, big_endian, 0));
            // Values 1 and 2 are associated and unassociated alpha. Only the first extra sample is
            // considered.
            alpha = first == 1 || first == 2;
        }
    }
    // Presence is tested separately because 0 is a valid photometric value, so a fallback of 0
    // could not reveal an absent tag.
    const TiffTagEntry* photometric_entry = find_tag(entries, kPhotometric);
    if (photometric_entry == nullptr) return tiff_unsupported_error();
    BRIVANTA_TRY(const std::uint64_t photometric, read_tiff_single_value(entries, big_endian, kPhotometric, 0));
    const auto layout = sample_layout(samples - extra_count, alpha, photometric, format, bits, samples);
    if (!layout) return tiff_unsupported_error();
    BRIVANTA_TRY(const std::uint64_t planar, read_tiff_single_value(entries, big_endian, kPlanarConfiguration, 1));
    if (planar != 1 && planar != 2) return make_tiff_directory_error();

    // Starting values for bilevel images: one output byte per pixel, but source rows packed eight
    // pixels to a byte and padded to whole bytes. A row 10 pixels wide takes 10 bytes decoded and
    // 2 in the source.
    std::uint64_t decoded = pixels;
    std::uint64_t source_samples = height * ((width + 7) / 8);
    if (bits != 1) {
        // Accepted depths are 8, 16 and 32 here, so the division is exact. 8-bit CMYK with
        // 1,000,000 pixels gives 3,000,000 bytes decoded and 4,000,000 of source samples.
        BRIVANTA_TRY(decoded, product({layout->output_channels, pixels, bits / 8}));
        BRIVANTA_TRY(source_samples, product({layout->source_channels, pixels, bits / 8}));
    }
    // The presence of tile offsets selects tile geometry and tile byte counts; otherwise the image
    // is treated as strips as wide as the image.
    const bool tiled = find_tag(entries, kTileOffsets) != nullptr;
    std::uint64_t chunk_width = width;
    std::uint64_t chunk_height = 0;
    if (tiled) {
        BRIVANTA_TRY(chunk_width, read_tiff_single_value(entries, big_endian, kTileWidth, 0));
        BRIVANTA_TRY(chunk_height, read_tiff_single_value(entries, big_endian, kTileLength, 0));
    } else {
        // Without the tag the whole image is one strip.
        BRIVANTA_TRY(chunk_height, read_tiff_single_value(entries, big_endian, kRowsPerStrip, height));
    }
    // Also catches absent tile dimensions, which were read as 0.
    if (chunk_width < 1 || chunk_width > 0xFFFF'FFFFu || chunk_height < 1 || chunk_height > 0xFFFF'FFFFu)
        return make_tiff_directory_error();
    // With separate planes a row holds one sample per pixel, otherwise all of them: 100 pixels of
    // interleaved 8-bit RGB make 2,400 bits, or 300 bytes.
    BRIVANTA_TRY(const std::uint64_t row_bits, product({chunk_width, bits, planar == 2 ? 1 : samples}));
    // Rounds up without adding 7 first, which could overflow for a very large product.
    const std::uint64_t row_bytes = row_bits / 8 + (row_bits % 8 != 0);

    const TiffTagEntry* counts = find_tag(entries, tiled ? kTileByteCounts : kStripByteCounts);
    if (counts == nullptr) return make_tiff_directory_error();
    std::uint64_t largest_chunk = 0;
    for (std::uint64_t i = 0; i < counts->count; ++i) {
        BRIVANTA_TRY_VOID(check_tiff_cancel(cancel));
        BRIVANTA_TRY(const std::uint64_t count, read_tiff_value_array(*counts, big_endian, i));
        largest_chunk = std::max(largest_chunk, count);
    }
    const TiffTagEntry* tables = find_tag(entries, kJpegTables);
    // Bookkeeping allowance: 12 entries, 3 samples and 10 chunks without JPEG tables come to 1,536
    // + 24 + 160 = 1,720 bytes.
    BRIVANTA_TRY(const std::uint64_t metadata,
                 sum_within_ceiling({128 * std::uint64_t{entries.size()}, 8 * samples,
                                     16 * counts->count, tables ? tables->byte_length : 0}));
    BRIVANTA_TRY(const std::uint64_t value_counts, product({64, max_tiff_value_count(entries)}));
    BRIVANTA_TRY(const std::uint64_t header_workspace,
                 sum_within_ceiling({metadata, kFixedWorkspace, value_counts}));

    BRIVANTA_TRY(const std::uint64_t compression, read_tiff_single_value(entries, big_endian, kCompression, 1));
    std::uint64_t codec = 0;
    switch (compression) {
    // Uncompressed, LZW, both Deflate codes and PackBits need a fixed amount, whatever the chunk
    // size.
    case 1: case 5: case 8: case 32773: case 32946: codec = kCodecWorkspace; break;
    // CCITT Group 4 state grows with the compressed data: a largest chunk of 10,000 bytes adds
    // 1,280,000 to the fixed amount.
    case 4: {
        BRIVANTA_TRY(const std::uint64_t chunk_state, product({128, largest_chunk}));
        BRIVANTA_TRY(codec, sum_within_ceiling({kCodecWorkspace, chunk_state}));
        break;
    }
    case 7:
        // Zero means that no JPEG chunk produced an estimate, so there is nothing to budget with.
        if (jpeg_allowance == 0) return tiff_unsupported_error();
        codec = jpeg_allowance;
        break;
    default: return tiff_unsupported_error();
    }
    // Everything needed beside the output: raw samples, codec state, two chunk rows and, for
    // bilevel images, four bytes per pixel of one row.
    BRIVANTA_TRY(const std::uint64_t decode_workspace,
                 sum_within_ceiling({metadata, source_samples, codec, bits == 1 ? 4 * width : 0,
                                     2 * row_bytes}));
    BRIVANTA_TRY(const std::uint64_t header_total, sum_within_ceiling({resident, header_workspace}));
    BRIVANTA_TRY(const std::uint64_t decode_total,
                 sum_within_ceiling({resident, decoded, decode_workspace}));
    // The header and decode stages are compared separately rather than added, so the larger one
    // decides. `decoded` counts only in the decode stage.
    if (header_total > kCeiling || decode_total > kCeiling) return tiff_budget_error();
    FormatWorkspace workspace;
    workspace.width = static_cast<std::uint32_t>(width);
    workspace.height = static_cast<std::uint32_t>(height);
    workspace.decoded_maximum = decoded;
    workspace.header_workspace = header_workspace;
    workspace.decode_workspace = decode_workspace;
    // The larger of the two pixel buffers plus the largest compressed chunk.
    BRIVANTA_TRY(workspace.allocation_floor,
                 sum_within_ceiling({std::max(decoded, source_samples), largest_chunk}));
    return workspace;
}

// Offsets count from the segment's length field: precision at 2, height at 3, width at 5,
// component count at 7, then three bytes per component. The result reaches check_tiff_budget as
// part of the largest-chunk allowance and is counted there as codec memory.
core::Result<std::uint64_t> check_tiff_sample_support(const TiffJpegStream& stream,
                                                      std::uint64_t position, std::uint64_t length,
                                                      std::uint8_t marker) {
    // Baseline, extended sequential and progressive Huffman frames only.
    if (marker != 0xC0 && marker != 0xC1 && marker != 0xC2) return tiff_unsupported_error();
    // Every header byte is read through this bounds check, so a frame header that runs past the
    // end of the stream gives the directory error.
    const auto byte = [&](std::uint64_t offset) -> core::Result<std::uint64_t> {
        if (position + offset >= stream.size()) return make_tiff_directory_error();
        return stream.at(position + offset);
    };
    BRIVANTA_TRY(const std::uint64_t precision, byte(2));
    if (precision != 8) return tiff_unsupported_error();
    BRIVANTA_TRY(const std::uint64_t height_high, byte(3));
    BRIVANTA_TRY(const std::uint64_t height_low, byte(4));
    BRIVANTA_TRY(const std::uint64_t width_high, byte(5));
    BRIVANTA_TRY(const std::uint64_t width_low, byte(6));
    BRIVANTA_TRY(const std::uint64_t components, byte(7));
    const std::uint64_t height = (height_high << 8) | height_low;
    const std::uint64_t width = (width_high << 8) | width_low;
    // The length must match the component count exactly: 11, 17 or 20 bytes for 1, 3 or 4
    // components.
    if ((components != 1 && components != 3 && components != 4) || length != 8 + 3 * components)
        return make_tiff_directory_error();
    struct Component {
        std::uint64_t id, h, v, row;
    };
    std::array<Component, 4> parts{};
    std::uint64_t h_run = 1;
    std::uint64_t v_run = 1;
    for (std::uint64_t c = 0; c < components; ++c) {
        BRIVANTA_TRY(const std::uint64_t id, byte(8 + 3 * c));
        BRIVANTA_TRY(const std::uint64_t sampling, byte(9 + 3 * c));
        BRIVANTA_TRY(const std::uint64_t table, byte(10 + 3 * c));
        const std::uint64_t h = sampling >> 4;
        const std::uint64_t v = sampling & 0x0F;
        // Searches only the components already stored. The unused slots are zeroed and would
        // otherwise make a genuine id of 0 look repeated.
        const bool repeated = std::any_of(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(c),
                                          [id](const Component& p) { return p.id == id; });
        // Excluding zero factors also protects the divisions by h and v below.
        if (repeated || (h != 1 && h != 2 && h != 4) || v < 1 || v > 4 || table > 3)
            return tiff_unsupported_error();
        // Both maxima must include this component before its row width is computed from h_run.
        h_run = std::max(h_run, h);
        v_run = std::max(v_run, v);
        // Samples in one row, padded to whole MCUs. At width 100 with h_run 2 there are 7 MCUs,
        // giving 112 samples for h = 2 and 56 for h = 1.
        parts[c] = {id, h, v, (width + 8 * h_run - 1) / (8 * h_run) * h * 8};
    }
    // Partial MCUs at the right and bottom edges count in full: 100 by 50 with 2x2 sampling is 7 *
    // 4 = 28.
    const std::uint64_t mcus = ((width + 8 * h_run - 1) / (8 * h_run)) * ((height + 8 * v_run - 1) / (8 * v_run));
    std::uint64_t coefficients = 0;
    std::uint64_t rows = 0;
    std::uint64_t widest = 0;
    for (std::uint64_t c = 0; c < components; ++c) {
        const Component& p = parts[c];
        // A block has 64 coefficients of two bytes. With 28 MCUs a 2x2 component takes 4 * 28 *
        // 128 = 14,336 bytes and a 1x1 component 3,584.
        BRIVANTA_TRY(const std::uint64_t blocks, product({p.h, p.v, mcus, 128}));
        BRIVANTA_TRY(coefficients, sum_within_ceiling({coefficients, blocks}));
        // How many full-resolution samples one sample of this component covers; 4 for 1x1 chroma
        // beside 2x2 luma. It scales the row buffers charged for upsampling.
        const std::uint64_t ratio = (h_run / p.h) * (v_run / p.v);
        BRIVANTA_TRY(const std::uint64_t row_state, product({p.row, 20 * p.v + ratio * (2 * p.v + 32)}));
        BRIVANTA_TRY(rows, sum_within_ceiling({rows, row_state}));
        widest = std::max(widest, p.row);
    }
    BRIVANTA_TRY(const std::uint64_t samples, product({width, height, components}));
    BRIVANTA_TRY(const std::uint64_t stream_state, product({4, stream.size()}));
    BRIVANTA_TRY(const std::uint64_t rows_twice, product({2, rows}));
    BRIVANTA_TRY(const std::uint64_t widest_state, product({16, widest}));
    return sum_within_ceiling(
        {samples, stream_state, coefficients, rows_twice, widest_state, kFixedWorkspace});
}

core::Result<FormatWorkspace> check_tiff_workspace(std::span<const std::uint8_t> bytes,
                                                   std::uint64_t accounted_source,
                                                   const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_tiff_cancel(cancel));
    // The accounted size may exceed the bytes given here but not fall short of them, and must
    // leave the fixed workspace free below the ceiling.
    if (accounted_source < bytes.size() || accounted_source > kCeiling - kFixedWorkspace)
        return tiff_budget_error();
    BRIVANTA_TRY(const TiffHeader header, parse_tiff_header(bytes));
    TiffWalkState state = make_tiff_walk_state(bytes, header, kCeiling, cancel);
    std::optional<FormatWorkspace> record;
    state.estimate_jpeg_chunk = check_tiff_sample_support;
    // Captures locals by reference, which holds because the walk runs to completion inside this
    // function. An error returned here is meant to end the walk and become the result.
    state.measure_first_directory = [&](std::span<const TiffTagEntry> entries,
                                        std::uint64_t allowance) -> core::Result<void> {
        BRIVANTA_TRY(record, check_tiff_budget(entries, header.big_endian, allowance,
                                               accounted_source, cancel));
        return {};
    };
    BRIVANTA_TRY_VOID(walk_tiff_directories(state, header.first_ifd));
    // Still empty if the walk succeeded without measuring a directory, so there is no image to
    // report on.
    if (!record) return make_tiff_directory_error();
    // A cancellation that arrived late in the walk still wins over the finished record.
    BRIVANTA_TRY_VOID(check_tiff_cancel(cancel));
    return *record;
}

} // namespace brivanta::image
