/*
 * Turns one BGRA image into the byte buffers of a clipboard copy. The PNG encoder streams into
 * ClipboardPngWriter, which appends straight to the payload's buffer; the placement record
 * follows, since it hashes the finished PNG. The bitmap needs neither, so it is built beside the
 * PNG when no budget is given, and after it when a budget has to count both.
 * copy_frame_to_clipboard sets up such a budget and then uses the common builder.
 */
#include "clipboard/payloads.hpp"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/worker_pool.hpp"
#include "image/png/writer.hpp"

namespace brivanta::clipboard {

namespace {

constexpr std::uint32_t kFileHeaderBytes = 14;
constexpr std::uint32_t kV5HeaderBytes = 124;
// At 4 bytes each this many pixels take 4,294,967,292 bytes, which still fits 32 bits;
// clipboard_bitmap_file checks the total with its headers separately.
constexpr std::uint64_t kMaxPixels = 1'073'741'823;
constexpr std::uint32_t kMaxSide = 2'147'483'647;

core::Error budget_error() {
    return core::Error::budget({"图片复制超过可见缓冲预算", "Image copy exceeds the visible-buffer budget"});
}

core::Error copy_cancelled() {
    return core::Error(core::ErrorKind::cancelled, {"已取消图片复制", "Image copy canceled"});
}

Result<void> check_cancel(const core::CancelToken& cancel) {
    if (cancel.is_cancelled()) return copy_cancelled();
    return core::ok();
}

Result<void> check_sum(const std::optional<VisibleBufferBudget>& budget, std::uint64_t first,
                       std::uint64_t second) {
    if (!budget) return core::ok();
    return check_visible_buffer_budget(*budget, first, second);
}

// Appends the value's bytes as they lie in memory, so the argument's type sets the field's width.
// Changing a cast at a call shifts every field after it.
template <class T>
void put(std::vector<std::uint8_t>& out, T value) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof value);
}

// BITMAPFILEHEADER + BITMAPV5HEADER (BI_BITFIELDS with an alpha mask, sRGB, top-down rows) and the
// pixels exactly as the source holds them.
}  // namespace

Result<std::vector<std::uint8_t>> clipboard_bitmap_file(const image::BgraImage& image) {
    const std::uint64_t pixel_bytes = std::uint64_t{image.width} * image.height * 4;
    const std::uint64_t total = pixel_bytes + kFileHeaderBytes + kV5HeaderBytes;
    // The file header stores its size in 32 bits. A 32768 by 32768 image has 4,294,967,296 pixel
    // bytes, already one too many.
    if (total > UINT32_MAX) return core::Error::untranslated(core::ErrorKind::bad_input, "位图尺寸溢出");
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(total));
    out.push_back('B');
    out.push_back('M');
    put(out, static_cast<std::uint32_t>(total));
    put(out, std::uint32_t{0});
    put(out, kFileHeaderBytes + kV5HeaderBytes);
    put(out, kV5HeaderBytes);
    put(out, static_cast<std::int32_t>(image.width));
    // A negative height marks the first stored row as the top one, so the pixels are appended
    // below without reversing rows.
    put(out, -static_cast<std::int32_t>(image.height));
    put(out, std::uint16_t{1});
    put(out, std::uint16_t{32});
    put(out, std::uint32_t{3});  // BI_BITFIELDS
    put(out, static_cast<std::uint32_t>(pixel_bytes));
    for (int i = 0; i < 4; ++i) put(out, std::uint32_t{0});  // resolutions, colours used/important
    // Red, green, blue, alpha. A pixel stored as B, G, R, A and read as a little-endian number has
    // blue in its low byte and alpha in its high byte.
    for (std::uint32_t mask : {0x00FF0000U, 0x0000FF00U, 0x000000FFU, 0xFF000000U}) put(out, mask);
    put(out, std::uint32_t{0x73524742});  // LCS_sRGB
    out.resize(out.size() + 36 + 12);     // endpoints, gamma
    put(out, std::uint32_t{4});           // LCS_GM_IMAGES
    // These zeros complete the declared header length: 40 bytes up to the masks, then 16 + 4 + 48
    // + 4 + 12 = 124.
    out.resize(out.size() + 12);          // profile data, profile size, reserved
    out.insert(out.end(), image.pixels.begin(), image.pixels.end());
    return out;
}

namespace {

Result<void> check_copied_image(const image::BgraImage& image, const ClipboardPlacement& placement) {
    const std::uint64_t pixels = std::uint64_t{image.width} * image.height;
    // Keeps pixels * 4 within 64 bits for the size sums made later.
    if (pixels > (1ULL << 62) - 1) return core::Error::untranslated(core::ErrorKind::bad_input, "图像尺寸溢出");
    if (image.width == 0 || image.width > kMaxSide || image.height == 0 || image.height > kMaxSide ||
        pixels > kMaxPixels || !image.has_consistent_size())
        return core::Error::untranslated(core::ErrorKind::bad_input, "剪贴板图像尺寸或像素无效");
    return validate_placement(placement);
}

// The PNG into `payloads` with its record, when the copy has a placement.
Result<void> png_and_record(const image::BgraImage& image, const ClipboardPlacement& placement,
                            const core::CancelToken& cancel, const std::optional<VisibleBufferBudget>& budget,
                            ClipboardPayloads& payloads) {
    ClipboardPngWriter writer(payloads.png, budget, cancel);
    BRIVANTA_TRY_VOID(image::write_png_stream(image.width, image.height, image.pixels, writer,
                                              budget ? image::PngPreset::Stored : image::PngPreset::UltraFast));
    // Catches a cancel that came after the encoder's last write, before time goes into hashing the
    // PNG.
    BRIVANTA_TRY_VOID(check_cancel(cancel));
    if (!std::holds_alternative<std::monostate>(placement)) {
        // Must follow the complete encode: the record holds the PNG's length and digest, and a
        // byte appended later would not be covered by them.
        payloads.placement = placement_record(placement, payloads.png, image.width, image.height);
    }
    return core::ok();
}

}  // namespace

Result<void> check_visible_buffer_budget(const VisibleBufferBudget& budget, std::uint64_t count) {
    std::uint64_t total = 0;
    if (__builtin_add_overflow(budget.used, count, &total) || total > budget.limit) return budget_error();
    return core::ok();
}

Result<void> check_visible_buffer_budget(const VisibleBufferBudget& budget, std::uint64_t first,
                                         std::uint64_t second) {
    std::uint64_t sum = 0;
    if (__builtin_add_overflow(first, second, &sum)) return budget_error();
    return check_visible_buffer_budget(budget, sum);
}

Result<void> ClipboardPngWriter::write(std::span<const std::uint8_t> bytes) {
    // The cancel text travels as an I/O error here, so the error's kind alone does not reveal a
    // cancel; copy_frame_to_clipboard asks the token again for that reason.
    if (cancel_.is_cancelled()) return core::Error::io(copy_cancelled().message());
    if (budget_) {
        const auto& budget = *budget_;
        std::uint64_t needed = 0;
        if (__builtin_add_overflow(out_.size(), bytes.size(), &needed)) return budget_error();
        const std::uint64_t capacity = out_.capacity();
        if (needed <= capacity) {
            // Capacity is counted, not size, because the whole allocation is held even while
            // partly filled.
            BRIVANTA_TRY_VOID(check_visible_buffer_budget(budget, capacity, budget.reserved));
        } else {
            std::uint64_t taken = 0;
            if (__builtin_add_overflow(budget.used, budget.reserved, &taken) ||
                __builtin_add_overflow(taken, capacity, &taken) || taken > budget.limit)
                return budget_error();
            // The old buffer lives until its bytes are moved, so it is counted as taken and the
            // new one must fit in what remains.
            const std::uint64_t room = budget.limit - taken;
            if (needed > room) return budget_error();
            // Doubling keeps reallocations few, but is cut to the room left. With used 100,
            // reserved 20, limit 280 and a full capacity of 60, adding 10 needs 70; the room is
            // 100, so the buffer grows to 100 rather than 120.
            const std::uint64_t grown = std::min(room, std::max(needed, 2 * capacity));
            BRIVANTA_TRY_VOID(check_visible_buffer_budget(budget, capacity + grown, budget.reserved));
            try {
                // Reserving first means the insert below cannot allocate, so under a budget this
                // is the one place where the buffer grows.
                out_.reserve(static_cast<std::size_t>(grown));
            } catch (const std::bad_alloc&) {
                return core::Error::io({"剪贴板图像内存不足", "Not enough memory for the clipboard image"});
            }
        }
    }
    out_.insert(out_.end(), bytes.begin(), bytes.end());
    return core::ok();
}

Result<void> ClipboardPngWriter::flush() {
    if (cancel_.is_cancelled()) return core::Error::io(copy_cancelled().message());
    return core::ok();
}

Result<ClipboardPayloads> build_clipboard_image_payloads(const image::BgraImage& image,
                                                         const ClipboardPlacement& placement,
                                                         const core::CancelToken& cancel,
                                                         std::optional<VisibleBufferBudget> budget) {
    BRIVANTA_TRY_VOID(check_cancel(cancel));
    if (budget && !std::holds_alternative<std::monostate>(placement)) return budget_error();
    BRIVANTA_TRY_VOID(check_copied_image(image, placement));
    const std::uint64_t pixels = std::uint64_t{image.width} * image.height;

    ClipboardPayloads payloads;
    if (budget) {
        // Under a budget the bitmap is made only once the PNG's final size is known and counted.
        BRIVANTA_TRY_VOID(png_and_record(image, placement, cancel, budget, payloads));
        // The encoder has finished, so its reserved memory is no longer counted; the PNG's
        // capacity and the bitmap to come are.
        BRIVANTA_TRY_VOID(check_sum(budget, payloads.png.capacity(), pixels * 4 + kFileHeaderBytes + kV5HeaderBytes));
        BRIVANTA_TRY(payloads.bmp, clipboard_bitmap_file(image));
    } else {
        // Without one the bitmap, a plain copy of the pixels, is made while the PNG is encoded; an
        // error of the PNG still comes first.
        BRIVANTA_TRY_VOID(core::run_tasks_in_order<void>("brivanta-clipboard-payload", 2, 2, [&](std::size_t task) -> Result<void> {
            // The tasks share `payloads` without a lock because they touch different members: this
            // one png and placement, the other bmp.
            if (task == 0) return png_and_record(image, placement, cancel, budget, payloads);
            BRIVANTA_TRY(payloads.bmp, clipboard_bitmap_file(image));
            return core::ok();
        }));
    }
    // The bitmap step does not look at the token, so a cancel during it is noticed here.
    BRIVANTA_TRY_VOID(check_cancel(cancel));
    return payloads;
}

Result<ClipboardPayloads> build_clipboard_png_payloads(const image::BgraImage& image,
                                                       const ClipboardPlacement& placement) {
    BRIVANTA_TRY_VOID(check_copied_image(image, placement));
    ClipboardPayloads payloads;
    BRIVANTA_TRY_VOID(png_and_record(image, placement, {}, std::nullopt, payloads));
    return payloads;
}

Result<ClipboardPayloads> copy_frame_to_clipboard(const image::BgraImage& image,
                                                  const core::CancelToken& cancel,
                                                  std::uint64_t used, std::uint64_t limit) {
    BRIVANTA_TRY_VOID(check_cancel(cancel));
    const std::uint64_t pixels = std::uint64_t{image.width} * image.height;
    if (pixels > (1ULL << 62) - 1) return core::Error::untranslated(core::ErrorKind::bad_input, "图片尺寸溢出");
    if (image.width == 0 || image.height == 0 || !image.has_consistent_size())
        return core::Error::untranslated(core::ErrorKind::bad_input, "保存图片尺寸与像素数据不一致");
    // `used` has to include the frame itself; a smaller figure cannot be right and would make the
    // budget too generous.
    if (used < image.pixels.capacity()) return budget_error();
    // A caller can lower the limit but not raise it past the constant. The reserve grows with the
    // row length: a width of 1920 gives 30,720 + 4,198,400 = 4,229,120 bytes.
    const VisibleBufferBudget budget{used, std::min(limit, kVisibleBufferLimit),
                                     std::uint64_t{image.width} * 16 + 4'198'400};
    BRIVANTA_TRY_VOID(check_visible_buffer_budget(budget, budget.reserved));
    // Refuses early, before any encoding, when the bitmap alone would not fit; 1920 by 1080 needs
    // 8,294,538 bytes. The builder checks it again together with the PNG.
    BRIVANTA_TRY_VOID(check_visible_buffer_budget(budget, pixels * 4 + kFileHeaderBytes + kV5HeaderBytes));
    auto payloads = build_clipboard_image_payloads(image, std::monostate{}, cancel, budget);
    // A cancel outranks whatever the build returned, a finished result or another error, so the
    // caller sees the cancelled kind.
    if (cancel.is_cancelled()) return copy_cancelled();
    return payloads;
}

}  // namespace brivanta::clipboard
