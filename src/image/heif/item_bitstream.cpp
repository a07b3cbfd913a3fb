/*
 * Reads an item's coded bytes as one logical sequence, whether they lie in several file extents or
 * in one flat range, and applies the size limits shared by the codec checks. Opening a view
 * validates its extents and sums their lengths. Narrowing a view moves only its logical start and
 * length, so the byte read and the copy translate logical positions into file positions by walking
 * the extents each time. The canvas and picture-buffer checks refuse large declarations before a
 * decoder has to allocate for them.
 */
#include "image/heif/item_bitstream.hpp"

#include <algorithm>
#include <cstring>

#include "core/checked_math.hpp"
#include "image/heif/coded_item_checks.hpp"
#include "image/heif/system_image_error.hpp"

namespace brivanta::image {

namespace {

// Bounds both an item's total coded length and the bytes of its picture buffers.
constexpr std::uint64_t kCeiling = kSystemImageCeiling;

} // namespace

bool canvas_ok(std::uint32_t width, std::uint32_t height) {
    const auto side_ok = [](std::uint32_t side) { return side >= 1 && side <= 65'535; };
    // The pixel limit is inclusive: 8000 × 4000 passes and 8001 × 4000 is refused. A zero side
    // fails the first test.
    return side_ok(width) && side_ok(height) && std::uint64_t{width} * height <= 32'000'000;
}

core::Result<CodedPictureInfo> check_coded_image_item(HeifItemKind kind,
                                                      std::span<const std::uint8_t> config,
                                                      const ItemBitstream& bitstream,
                                                      std::uint32_t width, std::uint32_t height,
                                                      std::uint64_t byte_budget,
                                                      const core::CancelToken& cancel) {
    // Every kind other than Av1Image takes the HEVC check, so a new coded kind needs its own case
    // here.
    const auto check =
        kind == HeifItemKind::Av1Image ? check_av1_item_bitstream : check_hevc_item_bitstream;
    auto info = check(config, bitstream, width, height, byte_budget, cancel);
    if (!info) return info;
    // The coded canvas has to meet the side and pixel limits, while the output picture must also
    // fit the caller's budget at four bytes a pixel: 4000 × 3000 needs 48,000,000 bytes.
    if (!canvas_ok(info->coded_width, info->coded_height) ||
        !canvas_ok(info->output_width, info->output_height) ||
        std::uint64_t{info->output_width} * info->output_height * 4 > byte_budget)
        return coded_canvas_budget_error();
    BRIVANTA_TRY_VOID(check_picture_buffer_budget(*info));
    return info;
}

core::Error coded_canvas_budget_error() {
    return system_image_message({"图片编码画布或缓冲声明超过预检预算",
                                 "Image coded canvas or picture buffers exceed the preflight "
                                 "budget"});
}

core::Error truncated_bitstream_error() {
    return invalid_system_image({"图片码流头被截断", "Truncated image bitstream header"});
}

core::Error bitstream_range_error() {
    return invalid_system_image({"图片码流范围无效", "Invalid image bitstream range"});
}

core::Result<ItemBitstream> open_item_bitstream(std::span<const std::uint8_t> file,
                                                std::span<const HeifExtent> extents) {
    // An empty list must be refused here, because the other functions take a view without extents
    // to be in the flat form.
    if (extents.empty() || extents.size() > kMaxItemAssociations)
        return invalid_system_image({"图项分段数量无效", "Invalid item extent count"});
    std::uint64_t total = 0;
    for (const HeifExtent& extent : extents) {
        // An extent without bytes is refused along with a reversed one, so every opened extent
        // adds at least one byte.
        if (extent.start >= extent.end || extent.end > file.size())
            return invalid_system_image({"图项分段范围无效", "Invalid item extent range"});
        total += extent.end - extent.start; // each below the file's length: no overflow
        // Tested after each extent, so overlapping or repeated extents cannot push the sum far
        // past the ceiling.
        if (total > kCeiling) return coded_canvas_budget_error();
    }
    return ItemBitstream{file, extents, {}, 0, total};
}

core::Result<std::uint8_t> item_bitstream_byte(const ItemBitstream& view, std::uint64_t offset) {
    // The offset counts from the view's start, so a narrowed view cannot be read past its own end
    // even when the file goes on.
    if (offset >= view.length) return truncated_bitstream_error();
    const auto absolute = core::checked_add(view.start, offset);
    if (!absolute) return coded_canvas_budget_error();
    std::uint64_t index = *absolute;
    if (view.extents.empty()) {
        if (index >= view.flat.size()) return bitstream_range_error();
        return view.flat[index];
    }
    // Each extent that ends before the position is subtracted from it. With extents 100..110 and
    // 200..220, logical position 12 skips the first ten bytes and reads file byte 202.
    for (const HeifExtent& extent : view.extents) {
        const std::uint64_t length = extent.end - extent.start;
        if (index < length) {
            if (extent.start + index >= view.file.size()) return bitstream_range_error();
            return view.file[extent.start + index];
        }
        index -= length;
    }
    // The logical position lies beyond the last extent, which happens when a view's start and
    // length do not match its extents.
    return bitstream_range_error();
}

core::Result<ItemBitstream> item_bitstream_range(const ItemBitstream& view, std::uint64_t start,
                                                 std::uint64_t end) {
    // Both ends are relative to the given view, not to the file, and equal ends give an empty
    // view. Taking 5..12 from a view that starts at 10 gives start 15 and length 7.
    if (end < start || end > view.length) return bitstream_range_error();
    const auto new_start = core::checked_add(view.start, start);
    if (!new_start) return coded_canvas_budget_error();
    ItemBitstream narrowed = view;
    narrowed.start = *new_start;
    narrowed.length = end - start;
    return narrowed;
}

core::Result<void> copy_item_bitstream(const ItemBitstream& view, std::span<std::uint8_t> destination,
                                       const core::CancelToken& cancel) {
    BRIVANTA_TRY_VOID(check_system_cancel(cancel));
    // An exact match is required because the pieces copied below add up to the view's length, so
    // the destination is neither overrun nor left partly filled.
    if (destination.size() != view.length)
        return invalid_system_image({"图片码流复制目标长度不匹配",
                                     "Image bitstream copy destination length does not match"});
    // The pieces to copy: the flat range, or the extents from the logical start on.
    std::uint64_t skip = view.start;
    std::uint64_t wanted = view.length;
    std::size_t written = 0;
    // The write position carries over between calls, which joins the pieces without gaps in the
    // destination.
    const auto copy_piece = [&](std::span<const std::uint8_t> source) -> core::Result<void> {
        for (std::size_t at = 0; at < source.size(); at += kSystemCopyChunk) {
            BRIVANTA_TRY_VOID(check_system_cancel(cancel));
            const std::size_t n = std::min(kSystemCopyChunk, source.size() - at);
            std::memcpy(destination.data() + written, source.data() + at, n);
            written += n;
        }
        return {};
    };
    if (view.extents.empty()) {
        const auto end = core::checked_add(skip, wanted);
        if (!end) return coded_canvas_budget_error();
        if (*end > view.flat.size()) return bitstream_range_error();
        BRIVANTA_TRY_VOID(copy_piece(view.flat.subspan(skip, wanted)));
    } else {
        // Drops whole extents before the logical start, then copies until the length is used up.
        // With extents of 10 and 20 bytes, start 4 and length 12, it takes six bytes from the
        // first and six from the second.
        for (const HeifExtent& extent : view.extents) {
            if (wanted == 0) break;
            const std::uint64_t length = extent.end - extent.start;
            if (skip >= length) {
                skip -= length;
                continue;
            }
            const std::uint64_t from = extent.start + skip;
            const std::uint64_t n = std::min(length - skip, wanted);
            // Comparing with the bytes left after the start avoids a sum that could wrap.
            if (from > view.file.size() || n > view.file.size() - from) return bitstream_range_error();
            BRIVANTA_TRY_VOID(copy_piece(view.file.subspan(from, n)));
            wanted -= n;
            // The offset applies to the first extent copied; later ones are read from their
            // beginning.
            skip = 0;
        }
        if (wanted != 0) return bitstream_range_error();
    }
    // A cancel raised during the last chunk is still reported instead of success.
    return check_system_cancel(cancel);
}

core::Result<std::uint64_t> check_picture_buffer_budget(const CodedPictureInfo& info) {
    if (!canvas_ok(info.coded_width, info.coded_height) ||
        !canvas_ok(info.output_width, info.output_height))
        return coded_canvas_budget_error();
    const std::uint8_t depth = info.bit_depth;
    if ((depth != 8 && depth != 10 && depth != 12 && depth != 16) || info.picture_buffers < 1 ||
        info.picture_buffers > 16)
        return unsupported_system_image({"图片码流精度或缓冲声明暂不支持",
                                         "Unsupported image bit depth or picture-buffer "
                                         "declaration"});
    // Samples deeper than 8 bits count eight bytes a pixel, others four, for each buffer. The
    // largest product the checks above allow is 32,000,000 × 8 × 16 = 4,096,000,000, so 64 bits
    // cannot overflow.
    const std::uint64_t bytes = std::uint64_t{info.coded_width} * info.coded_height *
                                (depth > 8 ? 8 : 4) * info.picture_buffers;
    if (bytes > kCeiling) return coded_canvas_budget_error();
    return bytes;
}

core::Result<std::uint64_t> check_decoded_canvas_budget(std::uint32_t width, std::uint32_t height,
                                                        std::uint64_t byte_budget) {
    if (!canvas_ok(width, height) || std::uint64_t{width} * height * 4 > byte_budget)
        return coded_canvas_budget_error();
    // Returns pixels, not bytes: 1000 × 500 just fits a budget of 2,000,000 bytes and gives
    // 500,000.
    return std::uint64_t{width} * height;
}

} // namespace brivanta::image
