/*
 * Turns a still, non-interlaced PNG into a small BGRA preview, and later samples parts of it again
 * in more detail from the retained file bytes. Both paths walk the chunks to check the structure
 * and predict the expanded row, weigh the memory against a fixed ceiling before allocating pixels,
 * then stream rows through libpng into a sampler that picks pixels and places them. Sizes and
 * rectangles are in stored coordinates until a pixel is placed, and only the output buffer has its
 * sides turned. Errors and cancellation come back as results, with libpng's jumps confined to
 * guarded calls.
 */
#include "image/png/preview.hpp"

#include <png.h>

#include <algorithm>
#include <functional>
#include <string>

#include "core/checked_math.hpp"
#include "image/byte_order.hpp"
#include "image/codecs/decoder.hpp"
#include "image/decode/container_metadata.hpp"
#include "image/decode/decoded_image.hpp"
#include "image/decode/image_view.hpp"
#include "image/decode/orientation.hpp"
#include "image/png/row_reader.hpp"

namespace brivanta::image {

namespace {

using core::Error;

constexpr std::uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
// Every chunk that is not IDAT counts towards this, IHDR and IEND included, so a file may hold
// 4096 of them and the next one is refused. IDAT is exempt because a large image can be split into
// very many.
constexpr std::uint32_t kMaxOtherChunks = 4096;
// 256 MiB, compared with the sum of what the caller already holds, the source's capacity and the
// working memory. A sum exactly equal to it still passes.
constexpr std::uint64_t kCeiling = 268'435'456;
// 16 MiB, the least that a decode is charged: the callers pass the larger of this and their own
// estimate, so a tiny image still needs this much room under the ceiling.
constexpr std::uint64_t kWorkReserve = 16'777'216;
// Goes into the working estimate only, nothing here allocates it. It equals the largest piece the
// row reader takes from the view in one read.
constexpr std::uint64_t kReaderBuffer = 8192;

Error preview_budget_error() {
    return Error::budget({"PNG预览工作区超过内存预算", "PNG preview exceeds the memory budget"});
}
Error preview_invalid() {
    return Error::bad_input({"PNG预览来源结构无效或已截断", "Invalid or truncated PNG preview source"});
}
Error preview_cancelled() {
    return Error(core::ErrorKind::cancelled, {"PNG预览已取消", "PNG preview canceled"});
}

core::Result<void> check_png_preview_canceled(const core::CancelToken& cancel) {
    if (cancel.is_cancelled()) return preview_cancelled();
    return {};
}

// The bit depths PNG permits for each colour type: 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6
// RGBA. An unknown type fails here, which lets the later switches on the type use a default
// branch.
bool depth_allowed(std::uint8_t type, std::uint8_t depth) {
    switch (type) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2: case 4: case 6: return depth == 8 || depth == 16;
    default: return false;
    }
}

// Samples per pixel as stored, before expansion, so a palette pixel is one index and shares the
// default with grey. It sizes the raw row, while `output_samples` sizes the expanded one.
unsigned samples_of(std::uint8_t type) {
    switch (type) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
    }
}

// Adds with an overflow check at each step, so a sum that would wrap is reported as over budget
// and cannot slip under the ceiling as a small number.
core::Result<std::uint64_t> sum_png_preview_budget(std::initializer_list<std::uint64_t> sizes) {
    std::uint64_t total = 0;
    for (const std::uint64_t size : sizes) {
        const auto next = core::checked_add(total, size);
        if (!next) return preview_budget_error();
        total = *next;
    }
    return total;
}

core::Result<void> check_png_preview_total(std::uint64_t resident, std::uint64_t capacity,
                                           std::uint64_t reserve) {
    BRIVANTA_TRY(const std::uint64_t total, sum_png_preview_budget({resident, capacity, reserve}));
    if (total > kCeiling) return preview_budget_error();
    return {};
}

// Returns a zero-filled buffer whose capacity is exactly `length`, because the budget was computed
// from the length. A vector that reserved more would hold uncounted memory, so it is given up as a
// budget error. The resize stays within the reserved capacity and does not reallocate.
core::Result<std::vector<std::uint8_t>> allocate_png_preview_buffer(std::uint64_t length,
                                                                    const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_png_preview_canceled(cancel));
    std::vector<std::uint8_t> buffer;
    try {
        buffer.reserve(length);
    } catch (const std::bad_alloc&) {
        return preview_budget_error();
    }
    if (buffer.capacity() != length) return preview_budget_error();
    buffer.resize(length, 0);
    BRIVANTA_TRY_VOID(check_png_preview_canceled(cancel));
    return buffer;
}

// `cancelled` has to be tested first: the read callback stops libpng on cancellation by raising an
// ordinary libpng error, so `error` is filled in that case as well.
core::Error decoder_failure(const PngRowReader& decoder) {
    if (decoder.cancelled) return preview_cancelled();
    return Error::untranslated(core::ErrorKind::bad_input, decoder.error);
}

// Predicts the layout that `png_set_expand` will produce. A tRNS chunk adds an alpha channel to
// grey, RGB and palette images, so a palette becomes RGB or RGBA. Types 4 and 6 have alpha already
// and ignore the flag.
PngOutputType output_type_of(std::uint8_t color_type, bool transparency) {
    switch (color_type) {
    case 0: return transparency ? PngOutputType::GreyAlpha : PngOutputType::Grey;
    case 4: return PngOutputType::GreyAlpha;
    case 6: return PngOutputType::Rgba;
    default: return transparency ? PngOutputType::Rgba : PngOutputType::Rgb;
    }
}

unsigned output_samples(PngOutputType type) {
    switch (type) {
    case PngOutputType::Grey: return 1;
    case PngOutputType::GreyAlpha: return 2;
    case PngOutputType::Rgb: return 3;
    default: return 4;
    }
}

// Whatever is not one of the four expanded layouts becomes `Palette`, a value `output_type_of`
// does not return, so the comparison in `stream_png_rows` then fails.
PngOutputType output_type_of_libpng(int color_type) {
    switch (color_type) {
    case PNG_COLOR_TYPE_GRAY: return PngOutputType::Grey;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return PngOutputType::GreyAlpha;
    case PNG_COLOR_TYPE_RGB: return PngOutputType::Rgb;
    case PNG_COLOR_TYPE_RGB_ALPHA: return PngOutputType::Rgba;
    default: return PngOutputType::Palette;
    }
}

// One row as libpng expands it, and whether the reader wants more rows after it.
using RowSink = std::function<core::Result<bool>(std::uint32_t y, std::span<const std::uint8_t> row)>;

// Streams the rows of a PNG whose header `read_png_preview_header` accepted through libpng, one at
// a time, to `take_row` until it wants no more. The file's view (the metadata cut out) joins
// `working` in the budget beside `resident` and `capacity`.
core::Result<void> stream_png_rows(std::span<const std::uint8_t> source, const ContainerMetadata& metadata,
                                   const PngPreviewHeader& header, std::uint64_t workspace, std::uint64_t working,
                                   std::uint64_t resident, std::uint64_t capacity, const core::CancelToken& cancel,
                                   const RowSink& take_row) {
    BRIVANTA_TRY_VOID(check_png_preview_canceled(cancel));
    BRIVANTA_TRY(ImageView view, ImageView::build(source, metadata.edits, cancel));
    const auto view_storage = view.storage_bytes();
    if (!view_storage) return preview_budget_error();
    // The size of the view is known only once it is built, so the budget is checked a second time
    // here with its storage added to the caller's estimate.
    BRIVANTA_TRY(const std::uint64_t with_view, sum_png_preview_budget({working, *view_storage}));
    BRIVANTA_TRY_VOID(check_png_preview_total(resident, capacity, std::max(with_view, kWorkReserve)));
    BRIVANTA_TRY_VOID(check_png_preview_canceled(cancel));

    PngRowReader decoder;
    if (!decoder.open(view, cancel)) return preview_budget_error();
    // Five names of four letters, each followed by a zero byte, which is the layout libpng
    // expects; the count passed below must match the list. These chunks do not affect the pixel
    // values sampled here, so libpng is told to drop them.
    static constexpr png_byte kIgnored[] = "iCCP\0tEXt\0zTXt\0iTXt\0eXIf\0";
    // A libpng error leaves this lambda by `png_longjmp`, which runs no destructors, so code
    // inside a guarded call must not own anything that needs one. That is why the buffers and
    // results live outside.
    const bool read = guarded(decoder, [&] {
        // Lifts libpng's default limit on each side to the largest the format allows. Size is
        // governed by the memory budget instead.
        png_set_user_limits(decoder.png, 0x7FFF'FFFF, 0x7FFF'FFFF);
        // Holds any single chunk allocation inside libpng to the workspace that was already
        // charged to the budget.
        png_set_chunk_malloc_max(decoder.png, static_cast<png_alloc_size_t>(workspace));
        png_set_keep_unknown_chunks(decoder.png, PNG_HANDLE_CHUNK_NEVER, kIgnored, 5);
        png_read_info(decoder.png, decoder.info);
        // Palette indexes become RGB, grey below 8 bits becomes 8 bits and tRNS becomes alpha,
        // while 16-bit samples stay 16-bit. The update call must follow, since it makes the
        // getters below describe the expanded row and not the stored one.
        png_set_expand(decoder.png);
        png_read_update_info(decoder.png, decoder.info);
    });
    if (!read) return decoder_failure(decoder);
    const auto width = png_get_image_width(decoder.png, decoder.info);
    const auto height = png_get_image_height(decoder.png, decoder.info);
    const int color_type = png_get_color_type(decoder.png, decoder.info);
    const int bit_depth = png_get_bit_depth(decoder.png, decoder.info);
    const auto row_bytes = png_get_rowbytes(decoder.png, decoder.info);
    // The row buffer is sized from our own header and `png_read_row` writes as many bytes as
    // libpng computed, so the two must agree before any row is read. Depths below 8 are expected
    // to arrive as 8.
    if (width != header.width || height != header.height ||
        output_type_of_libpng(color_type) != header.output_type ||
        bit_depth != (header.bit_depth == 16 ? 16 : 8) || row_bytes != header.output_row_length ||
        png_get_interlace_type(decoder.png, decoder.info) != PNG_INTERLACE_NONE)
        return preview_invalid();

    BRIVANTA_TRY(auto row, allocate_png_preview_buffer(header.output_row_length, cancel));
    for (std::uint32_t y = 0; y < header.height; ++y) {
        BRIVANTA_TRY_VOID(check_png_preview_canceled(decoder.cancel));
        if (!guarded(decoder, [&] { png_read_row(decoder.png, row.data(), nullptr); }))
            return decoder_failure(decoder);
        BRIVANTA_TRY_VOID(check_png_preview_canceled(decoder.cancel));
        BRIVANTA_TRY(const bool more, take_row(y, row));
        // Stopping here skips the rest of the file, including `png_read_end`, so later rows and
        // chunks are not checked on this path.
        if (!more) return {};
    }
    // Reached once the sink has taken the last row and still wants more. It makes libpng read
    // through to the end, so damage after the pixels fails the call too.
    if (!guarded(decoder, [&] { png_read_end(decoder.png, nullptr); })) return decoder_failure(decoder);
    return {};
}

// Samples the rows and columns of the stored rectangle (x0, y0, sw × sh) at the centres of an
// out_w × out_h grid into `out`, placed as the orientation puts them.
struct RowSampler {
    const PngPreviewHeader& header;
    // The rectangle and grid are both in stored orientation. Callers keep `out_w` and `out_h`
    // between 1 and the rectangle's sides, so the divisions are valid and each grid row gets a
    // source row of its own.
    std::uint32_t x0 = 0, y0 = 0, sw = 0, sh = 0, out_w = 0, out_h = 0;
    ImageOrientation orientation = ImageOrientation::Unchanged;
    BgraImage& out;
    const core::CancelToken& cancel;
    bool read_to_end = false; // every row, so the file's trailing chunks are checked as well
    // The next grid row to fill, before orientation. It equals `out_h` once all are filled, which
    // `read_png_preview_region` checks afterwards.
    std::uint32_t next_row = 0;

    core::Result<bool> operator()(std::uint32_t y, std::span<const std::uint8_t> row) {
        // The sampled source rows increase with the grid row, so one forward pass over the file is
        // enough. With `y0` 0, 10 stored rows and 4 grid rows, the samples fall on rows 1, 3, 6
        // and 8, and the other rows are passed over.
        while (next_row < out_h && y0 + center_sample_index(next_row, sh, out_h) == y) {
            for (std::uint32_t j = 0; j < out_w; ++j) {
                if (j % 1024 == 0) BRIVANTA_TRY_VOID(check_png_preview_canceled(cancel));
                // For example, a rectangle at x 100, 50 wide and sampled to 25 columns, reads
                // columns 101, 103, 105 and so on.
                const std::uint64_t sx = x0 + center_sample_index(j, sw, out_w);
                BRIVANTA_TRY(const auto pixel,
                             read_png_preview_pixel(row, sx, header.output_type, header.bit_depth == 16 ? 16 : 8));
                const PreviewPosition at = orient_preview_position(j, next_row, out_w, out_h, orientation);
                const std::uint64_t offset = (std::uint64_t{at.y} * out.width + at.x) * 4;
                // The column needs its own test: an `at.x` past the width could still give an
                // offset inside the buffer, but in the following row.
                if (at.x >= out.width || offset + 4 > out.pixels.size()) return preview_invalid();
                std::copy(pixel.begin(), pixel.end(), out.pixels.begin() + static_cast<std::ptrdiff_t>(offset));
            }
            ++next_row;
        }
        return read_to_end || next_row < out_h;
    }
};

} // namespace

core::Result<PngPreviewHeader> read_png_preview_header(std::span<const std::uint8_t> source,
                                                       const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_png_preview_canceled(cancel));
    // At least one byte must follow the signature, which also makes the eight-byte comparison stay
    // inside the source.
    if (source.size() <= 8 || !std::equal(std::begin(kSignature), std::end(kSignature), source.begin()))
        return preview_invalid();
    PngPreviewHeader header;
    bool ihdr = false;
    bool idat = false;
    std::uint32_t others = 0;
    std::uint64_t at = 8;
    while (true) {
        BRIVANTA_TRY_VOID(check_png_preview_canceled(cancel));
        // `at` never passes the end, because the previous chunk was checked to fit whole, so this
        // subtraction cannot wrap.
        if (source.size() - at < 8) return preview_invalid();
        const std::uint64_t length = read_be32(source, at);
        const std::string_view type(reinterpret_cast<const char*>(source.data() + at + 4), 4);
        // Needs room for the data and then for the four CRC bytes. The first test must come first,
        // as it keeps the second subtraction from wrapping below zero.
        if (length > source.size() - at - 8 || source.size() - at - 8 - length < 4) return preview_invalid();
        const auto data = source.subspan(at + 8, length);
        // Length, type and CRC take 12 bytes besides the data: an IHDR at 8 with 13 bytes of data
        // ends at 33.
        const std::uint64_t end = at + 12 + length;
        if (type != "IDAT") {
            if (others == kMaxOtherChunks)
                return Error::budget({"PNG预览的块目录过大", "PNG preview chunk directory is too large"});
            ++others;
        }
        if (!ihdr && type != "IHDR") return preview_invalid();
        if (type == "IHDR") {
            if (ihdr || length != 13) return preview_invalid();
            ihdr = true;
            header.width = read_be32(data, 0);
            header.height = read_be32(data, 4);
            header.bit_depth = data[8];
            header.color_type = data[9];
            // Bytes 10, 11 and 12 are the compression method, filter method and interlace flag.
            // PNG defines only 0 for the first two, and sides must stay below 2^31.
            if (header.width == 0 || header.height == 0 || header.width >= 0x8000'0000u ||
                header.height >= 0x8000'0000u || !depth_allowed(header.color_type, header.bit_depth) ||
                data[10] != 0 || data[11] != 0 || data[12] > 1)
                return preview_invalid();
            // Interlaced files store the image in several passes, so a single pass over finished
            // rows, which the sampler relies on, is not available.
            if (data[12] == 1)
                return Error::bad_input({"暂不支持交错PNG的行预览", "Interlaced PNG row previews are not supported yet"});
        } else if (type == "acTL" || type == "fcTL" || type == "fdAT") {
            return Error::bad_input({"动画PNG不使用静态行预览", "Animated PNG does not use static row previews"});
        } else if (type == "tRNS") {
            header.transparency = true;
        } else if (type == "IDAT") {
            idat = true;
        } else if (type == "IEND") {
            // The end chunk must be empty, come after image data and close the file exactly, so
            // extra bytes behind it are refused.
            if (length != 0 || end != source.size() || !idat) return preview_invalid();
            break;
        }
        at = end;
    }
    const std::uint64_t bits = std::uint64_t{header.width} * samples_of(header.color_type) * header.bit_depth;
    // Bits are rounded up to whole bytes, plus one filter byte. A 1-bit grey row 10 pixels wide
    // takes 2 + 1 = 3 bytes here and 10 bytes once expanded.
    header.raw_row_length = (bits + 7) / 8 + 1;
    header.output_type = output_type_of(header.color_type, header.transparency);
    const auto output = core::checked_mul(std::uint64_t{header.width},
                                          std::uint64_t{output_samples(header.output_type)} *
                                              (header.bit_depth == 16 ? 2u : 1u));
    if (!output) return preview_budget_error();
    header.output_row_length = *output;
    return header;
}

// Searches for the longest side `m` whose preview fits, with the other side scaled down and never
// below 1. For 4000 × 3000, a limit of 1,000,000 pixels and a side limit of 2000, it finds 1154 ×
// 865 = 998,210, since 1155 × 866 is already too many. Both source sides must be nonzero, as the
// longer one is a divisor; the header check ensures that.
core::Result<PreviewSize> fit_png_preview_size(std::uint32_t width, std::uint32_t height,
                                               std::uint64_t pixel_limit, std::uint32_t side_limit) {
    if (pixel_limit < 1 || pixel_limit > 32'000'000 || side_limit < 1 || side_limit > 65'535)
        return preview_budget_error();
    const bool wide = width >= height;
    const std::uint64_t longer = wide ? width : height;
    const std::uint64_t shorter = wide ? height : width;
    const auto other_side = [&](std::uint64_t m) { return std::max<std::uint64_t>(1, shorter * m / longer); };
    std::uint64_t low = 1;
    // Starting no higher than the source's own side means that a small image is never enlarged.
    std::uint64_t high = std::min<std::uint64_t>(side_limit, longer);
    while (low < high) {
        // Rounded up so the search always moves: with `low` 3 and `high` 4 it tries 4, whereas
        // rounding down would try 3 again without end. The area does not shrink as `m` grows,
        // which makes halving valid, and `m` = 1 gives one pixel, which always fits.
        const std::uint64_t m = low + (high - low + 1) / 2;
        if (m * other_side(m) > pixel_limit) {
            high = m - 1;
        } else {
            low = m;
        }
    }
    const auto a = static_cast<std::uint32_t>(low);
    const auto b = static_cast<std::uint32_t>(other_side(low));
    return wide ? PreviewSize{a, b} : PreviewSize{b, a};
}

// An empty or enlarging size is bad input, while one that is merely too large is a budget error.
// The area is computed in 64 bits, and 8000 × 4000, exactly the limit, passes.
core::Result<void> check_preview_size(std::uint32_t source_width, std::uint32_t source_height,
                                      std::uint32_t preview_width, std::uint32_t preview_height) {
    if (preview_width == 0 || preview_height == 0 || source_width == 0 || source_height == 0 ||
        preview_width > source_width || preview_height > source_height)
        return Error::bad_input({"预览尺寸为空或超过原图尺寸", "Preview dimensions are empty or exceed the source"});
    if (preview_width > 65'535 || preview_height > 65'535 ||
        std::uint64_t{preview_width} * preview_height > 32'000'000)
        return Error::budget({"预览像素超过解码上限", "Preview pixels exceed the decode limit"});
    return {};
}

// Requires x < w and y < h, otherwise the unsigned subtractions wrap. The four cases that swap x
// and y land in an h × w image: in a 4 × 3 preview turned clockwise, (0, 0) goes to (2, 0), the
// top right corner of a 3 × 4 result.
PreviewPosition orient_preview_position(std::uint32_t x, std::uint32_t y, std::uint32_t w,
                                        std::uint32_t h, ImageOrientation orientation) {
    switch (orientation) {
    case ImageOrientation::Rotate90Clockwise: return {h - 1 - y, x};
    case ImageOrientation::Rotate180: return {w - 1 - x, h - 1 - y};
    case ImageOrientation::Rotate90CounterClockwise: return {y, w - 1 - x};
    case ImageOrientation::MirrorHorizontal: return {w - 1 - x, y};
    case ImageOrientation::MirrorVertical: return {x, h - 1 - y};
    case ImageOrientation::Transpose: return {y, x};
    case ImageOrientation::Transverse: return {h - 1 - y, w - 1 - x};
    default: return {x, y};
    }
}

core::Result<std::array<std::uint8_t, 4>> read_png_preview_pixel(std::span<const std::uint8_t> row,
                                                                 std::uint64_t column,
                                                                 PngOutputType type,
                                                                 std::uint8_t bit_depth) {
    // Has to be refused before the sample count is taken, because `output_samples` would count a
    // palette as four.
    if (type == PngOutputType::Palette) return preview_invalid();
    const unsigned samples = output_samples(type);
    const unsigned size = bit_depth == 16 ? 2 : 1;
    const auto offset = core::checked_mul(column, std::uint64_t{samples} * size);
    if (!offset) return preview_budget_error();
    // The whole pixel must lie in the row, not just its first byte. The first test keeps the
    // subtraction from wrapping.
    if (*offset >= row.size() || row.size() - *offset < std::uint64_t{samples} * size) return preview_invalid();
    const auto sample = [&](unsigned i) -> std::uint8_t {
        const std::uint64_t at = *offset + std::uint64_t{i} * size;
        if (size == 1) return row[at];
        // PNG stores 16-bit samples with the high byte first, and no byte swap is requested from
        // libpng.
        return narrow_sample_16((std::uint32_t{row[at]} << 8) | row[at + 1]);
    };
    // The row is in RGB order and the result in BGRA, so samples 0 and 2 change places. Grey is
    // repeated in all three colours, and a layout without alpha gets 255.
    switch (type) {
    case PngOutputType::Grey: return std::array{sample(0), sample(0), sample(0), std::uint8_t{255}};
    case PngOutputType::GreyAlpha: return std::array{sample(0), sample(0), sample(0), sample(1)};
    case PngOutputType::Rgb: return std::array{sample(2), sample(1), sample(0), std::uint8_t{255}};
    default: return std::array{sample(2), sample(1), sample(0), sample(3)};
    }
}

// Sources are told apart by address, so holders sharing one object are charged once: for A, B, A
// with B left out the result is A's weight. Null entries are skipped. Only overflow is an error
// here; comparing the total with a limit is left to the caller.
core::Result<std::uint64_t>
sum_frozen_preview_sources(std::span<const std::shared_ptr<const FrozenPreviewSource>> sources,
                           const FrozenPreviewSource* left_out) {
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const FrozenPreviewSource* source = sources[i].get();
        if (source == nullptr || source == left_out) continue;
        const bool earlier = std::any_of(sources.begin(), sources.begin() + static_cast<std::ptrdiff_t>(i),
                                         [&](const auto& other) { return other.get() == source; });
        if (earlier) continue;
        const auto next = core::checked_add(total, source->weight());
        if (!next)
            return Error::budget({"冻结预览来源超过256MiB预算", "Frozen preview source exceeds the 256 MiB budget"});
        total = *next;
    }
    return total;
}

core::Result<std::shared_ptr<const FrozenPreviewSource>>
build_png_preview(std::vector<std::uint8_t> source, std::uint64_t resident_bytes,
                  std::uint64_t pixel_limit, std::uint32_t side_limit,
                  const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_png_preview_canceled(cancel));
    // The capacity is what the vector really occupies, so it is charged instead of the size.
    const std::uint64_t capacity = source.capacity();
    BRIVANTA_TRY_VOID(check_png_preview_total(resident_bytes, capacity, 0));
    BRIVANTA_TRY(const PngPreviewHeader header, read_png_preview_header(source, cancel));
    BRIVANTA_TRY(const PreviewSize size, fit_png_preview_size(header.width, header.height, pixel_limit, side_limit));
    const std::uint64_t preview_bytes = 4 * std::uint64_t{size.width} * size.height;
    // libpng's own memory: three row buffers and the inflate state. Rows of a header the
    // preflight accepted stay far below 2^40 bytes, so the product cannot overflow.
    const std::uint64_t workspace = 24 * header.raw_row_length + 1'835'008;
    if (workspace > kCeiling) return preview_budget_error();
    BRIVANTA_TRY(const std::uint64_t working,
                 sum_png_preview_budget({workspace, kReaderBuffer, header.output_row_length, preview_bytes}));
    BRIVANTA_TRY_VOID(check_png_preview_total(resident_bytes, capacity, std::max(working, kWorkReserve)));
    BRIVANTA_TRY_VOID(check_png_preview_canceled(cancel));
    BRIVANTA_TRY(const ContainerMetadata metadata, read_container_metadata(source, cancel));
    const ImageOrientation orientation = metadata.facts.orientation == ImageOrientation::NotRead
                                             ? ImageOrientation::Unchanged
                                             : metadata.facts.orientation;
    BRIVANTA_TRY_VOID(check_preview_size(header.width, header.height, size.width, size.height));
    // A quarter turn swaps the buffer's sides, so 4 × 3 is kept as 3 × 4, while the byte count and
    // the sampler's grid stay in stored orientation.
    const bool turned = is_quarter_turn(orientation);
    auto frozen = std::make_shared<FrozenPreviewSource>();
    frozen->preview.width = turned ? size.height : size.width;
    frozen->preview.height = turned ? size.width : size.height;
    BRIVANTA_TRY(frozen->preview.pixels, allocate_png_preview_buffer(preview_bytes, cancel));
    // Samples the full image and asks for every row, so a file is accepted only after libpng has
    // read it to its end.
    RowSampler sampler{header, 0, 0, header.width, header.height, size.width, size.height, orientation,
                       frozen->preview, cancel, true};
    // Passed by reference because `std::function` would otherwise keep its own copy of the
    // sampler, and its progress in `next_row` would not be seen here.
    BRIVANTA_TRY_VOID(stream_png_rows(source, metadata, header, workspace, working, resident_bytes, capacity, cancel,
                                      std::ref(sampler)));
    // What remains after the decode is weighed on its own: the source, the preview and the same 64
    // KiB that `weight()` adds.
    BRIVANTA_TRY(const std::uint64_t frozen_total,
                 sum_png_preview_budget({capacity, resident_bytes, preview_bytes, 65'536}));
    if (frozen_total > kCeiling)
        return Error::budget({"冻结预览来源超过256MiB预算", "Frozen preview source exceeds the 256 MiB budget"});
    BRIVANTA_TRY_VOID(check_png_preview_canceled(cancel));
    frozen->source_width = header.width;
    frozen->source_height = header.height;
    frozen->orientation = orientation;
    // Moved last, as every step above reads the bytes through it. The move hands over the same
    // allocation, so the capacity counted above is the one `weight()` reports.
    frozen->source = std::move(source);
    return std::shared_ptr<const FrozenPreviewSource>(std::move(frozen));
}

core::Result<BgraImage> read_png_preview_region(const FrozenPreviewSource& frozen, const PixelRect& stored,
                                                PreviewSize output, std::uint64_t resident_bytes,
                                                const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_png_preview_canceled(cancel));
    const std::span<const std::uint8_t> source(frozen.source);
    BRIVANTA_TRY(const PngPreviewHeader header, read_png_preview_header(source, cancel));
    // The sums are done in 64 bits so that a large x plus width cannot wrap back inside the image.
    // An output side larger than the rectangle's is refused, because the sampler is meant to
    // reduce or copy, not enlarge.
    if (stored.width == 0 || stored.height == 0 || std::uint64_t{stored.x} + stored.width > header.width ||
        std::uint64_t{stored.y} + stored.height > header.height || output.width == 0 || output.height == 0 ||
        output.width > stored.width || output.height > stored.height)
        return preview_invalid();
    BRIVANTA_TRY_VOID(check_preview_size(header.width, header.height, output.width, output.height));
    const std::uint64_t output_bytes = 4 * std::uint64_t{output.width} * output.height;
    const std::uint64_t workspace = 24 * header.raw_row_length + 1'835'008;
    if (workspace > kCeiling) return preview_budget_error();
    BRIVANTA_TRY(const std::uint64_t working,
                 sum_png_preview_budget({workspace, kReaderBuffer, header.output_row_length, output_bytes}));
    // The retained source is the caller's already, counted in its resident bytes.
    BRIVANTA_TRY_VOID(check_png_preview_total(resident_bytes, 0, std::max(working, kWorkReserve)));
    BRIVANTA_TRY(const ContainerMetadata metadata, read_container_metadata(source, cancel));
    // Uses the orientation frozen with the preview, not the one just read from the metadata, so
    // the region always lines up with the preview on screen.
    const bool turned = is_quarter_turn(frozen.orientation);
    BgraImage region;
    region.width = turned ? output.height : output.width;
    region.height = turned ? output.width : output.height;
    BRIVANTA_TRY(region.pixels, allocate_png_preview_buffer(output_bytes, cancel));
    // `read_to_end` stays false here, so decoding ends after the last sampled row and a region
    // near the top of the image costs little.
    RowSampler sampler{header, stored.x, stored.y, stored.width, stored.height, output.width, output.height,
                       frozen.orientation, region, cancel};
    BRIVANTA_TRY_VOID(stream_png_rows(source, metadata, header, workspace, working, resident_bytes, 0, cancel,
                                      std::ref(sampler)));
    // The buffer starts out zeroed, so an unfilled row would look like transparent pixels.
    // Reaching the full count shows that each output row was written.
    if (sampler.next_row != output.height) return preview_invalid();
    BRIVANTA_TRY_VOID(check_png_preview_canceled(cancel));
    return region;
}

} // namespace brivanta::image
