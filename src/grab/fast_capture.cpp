/*
 * Turns captured BGRA pixels into immutable screen images, joins them into one frozen desktop and
 * cuts regions back out of it. Creating an image, judging a compact copy, planning a split and
 * cropping all ask `frozen_byte_length` for the byte count, so one size rule governs them. A
 * whole-desktop copy passes through `plan_screen_split`, which proves the offsets, then
 * `copy_screen_split`, which works from them, then `FrozenDesktop::create`. The image id counter
 * is the only state shared between threads.
 */
#include "grab/fast_capture.hpp"

#include <atomic>
#include <cstring>
#include <limits>
#include <new>

#include "core/time.hpp"
#include "grab/capture_error.hpp"
#include "grab/screen_layout.hpp"

namespace brivanta::grab {

using core::Error;

namespace {

constexpr std::uint32_t kMaxSide = 16384;
// The pixel cap can refuse an image whose sides are both allowed: 16384 × 4096 is exactly
// 67,108,864 pixels and passes, 16384 × 4097 does not.
constexpr std::uint64_t kMaxPixels = 67'108'864;
constexpr std::uint64_t kMaxScreenBytes = 268'435'456;

std::atomic<std::uint64_t> next_image_id{1};

}  // namespace

Result<std::uint64_t> frozen_byte_length(std::uint32_t width, std::uint32_t height) {
    // Widening one factor makes the product 64-bit, which two 32-bit factors cannot overflow.
    // Below 2^62 pixels the later multiplication by 4 cannot overflow either. 1920 × 1080 gives
    // 8,294,400 bytes.
    const std::uint64_t pixels = std::uint64_t{width} * height;
    if (pixels >= (std::uint64_t{1} << 62)) return plain_capture_error("冻结屏幕像素长度溢出");
    if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide || pixels > kMaxPixels) {
        return plain_capture_error("冻结屏幕尺寸无效或超过像素上限");
    }
    return pixels * 4;
}

Result<FrozenDesktop> FrozenDesktop::create(const core::DesktopRect& bounds, std::vector<std::uint8_t> pixels) {
    BRIVANTA_TRY(const auto length, frozen_byte_length(bounds.width, bounds.height));
    // Only the length is checked. The alpha bytes are not read, so the caller must already have
    // made them 255.
    if (pixels.size() != length) return plain_capture_error("冻结屏幕像素长度与尺寸不符");
    auto image = std::make_shared<const image::BgraImage>(
        image::BgraImage{std::move(pixels), 0, bounds.width, bounds.height});
    // The id is drawn after the checks, so a refused image uses none up. Relaxed order is enough:
    // the atomic add alone keeps ids distinct, and no other data is published through the counter.
    return FrozenDesktop(std::move(image), bounds, next_image_id.fetch_add(1, std::memory_order_relaxed));
}

Result<FrozenScreens> build_frozen_screens(std::vector<FrozenDesktop> screens, std::int32_t cursor_x,
                                           std::int32_t cursor_y, double elapsed_ms) {
    std::vector<core::DesktopRect> rects;
    for (const auto& screen : screens) rects.push_back(screen.bounds());
    const auto bounds = monitor_union_bounds(rects);
    if (!bounds) return plain_capture_error("未找到活动显示器");
    FrozenScreens frozen{std::move(screens), *bounds, 0, elapsed_ms};
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const auto& r = rects[i];
        // Right and bottom edges are exclusive: a screen at x 0, 1920 wide, holds cursor x 1919
        // but not 1920, which belongs to its neighbour. The 64-bit sum keeps a negative x signed
        // when the unsigned width is added. A cursor in a gap leaves `cursor_screen` at 0.
        if (r.x <= cursor_x && cursor_x < std::int64_t{r.x} + r.width && r.y <= cursor_y &&
            cursor_y < std::int64_t{r.y} + r.height) {
            frozen.cursor_screen = i;
            break;
        }
    }
    return frozen;
}

core::DesktopRect screen_rect_in_desktop(const FrozenScreens& frozen, std::size_t index) {
    const auto& rect = frozen.screens[index].bounds();
    return {rect.x - frozen.bounds.x, rect.y - frozen.bounds.y, rect.width, rect.height};
}

// Two 1920 × 1080 screens side by side need 16,588,800 bytes either way and fit. Placed corner to
// corner, their bounding rectangle takes 33,177,600 bytes against a limit of 20,736,000, so they
// do not. A desktop outside the size rule counts as not fitting rather than as an error.
CompactFit compact_layout_fits(const core::DesktopRect& desktop, std::uint64_t total_screen_bytes) {
    const auto desktop_bytes = frozen_byte_length(desktop.width, desktop.height);
    if (!desktop_bytes) return {false, 0};
    const bool fits = total_screen_bytes >= 1 && total_screen_bytes <= kMaxScreenBytes &&
                      *desktop_bytes <= total_screen_bytes + total_screen_bytes / 4;
    return {fits, *desktop_bytes};
}

Result<ScreenSplitPlan> plan_screen_split(const core::DesktopRect& desktop, const core::DesktopRect& screen) {
    BRIVANTA_TRY(const auto source_len, frozen_byte_length(desktop.width, desktop.height));
    BRIVANTA_TRY(const auto target_len, frozen_byte_length(screen.width, screen.height));
    // These two tests must precede the unsigned casts below, where a negative distance would
    // become a huge offset.
    if (screen.x < desktop.x) return plain_capture_error("冻结屏幕横坐标超出虚拟桌面");
    if (screen.y < desktop.y) return plain_capture_error("冻结屏幕纵坐标超出虚拟桌面");
    const auto rel_x = static_cast<std::uint64_t>(std::int64_t{screen.x} - desktop.x);
    const auto rel_y = static_cast<std::uint64_t>(std::int64_t{screen.y} - desktop.y);
    if (rel_x > std::numeric_limits<std::uint32_t>::max() || rel_y > std::numeric_limits<std::uint32_t>::max() ||
        !core::fits_within({static_cast<std::uint32_t>(rel_x), static_cast<std::uint32_t>(rel_y), screen.width,
                             screen.height},
                            desktop.width, desktop.height)) {
        return plain_capture_error("冻结屏幕超出虚拟桌面");
    }
    ScreenSplitPlan plan;
    plan.screen = screen;
    plan.source_len = source_len;
    plan.source_stride = std::uint64_t{desktop.width} * 4;
    plan.row_bytes = std::uint64_t{screen.width} * 4;
    plan.target_len = target_len;
    // Every term is bounded by the frozen size rule, so these sums stay far below 2^64; the
    // check keeps that promise explicit.
    plan.source_offset = rel_y * plan.source_stride + rel_x * 4;
    // The last row adds only `row_bytes`, since a full stride would run past the buffer for a
    // screen not at the left edge. For the right half of a 3840 × 1080 desktop the offset is 7,680
    // and the last row starts 16,573,440 further on, so the end is 16,588,800, exactly
    // `source_len`.
    const std::uint64_t last_row = (std::uint64_t{screen.height} - 1) * plan.source_stride;
    const std::uint64_t end = plan.source_offset + last_row + plan.row_bytes;
    if (end < plan.source_offset) return plain_capture_error("冻结屏幕拆分长度溢出");
    if (end > source_len) return plain_capture_error("冻结屏幕拆分超出源缓冲区");
    return plan;
}

void copy_bgra_opaque(const std::uint8_t* source, std::uint8_t* target, std::size_t length) {
    std::size_t i = 0;
    // Four pixels at a time: set the top byte of each little-endian 32-bit pixel.
    for (; i + 16 <= length; i += 16) {
        std::uint32_t words[4];
        std::memcpy(words, source + i, 16);
        for (auto& word : words) word |= 0xff000000u;
        std::memcpy(target + i, words, 16);
    }
    // Takes the one to three pixels left over: a length of 24 gives one block of 16 bytes and two
    // passes here. A length that is not a multiple of 4 would make the last pass touch bytes past
    // the end.
    for (; i < length; i += 4) {
        target[i] = source[i];
        target[i + 1] = source[i + 1];
        target[i + 2] = source[i + 2];
        target[i + 3] = 255;
    }
}

Result<void> copy_screen_split(const ScreenSplitPlan& plan, std::span<const std::uint8_t> source,
                               std::span<std::uint8_t> target) {
    // The plan's offsets were proved against exactly these lengths, so this test is what keeps the
    // raw pointer arithmetic below within both buffers.
    if (source.data() == nullptr || source.size() != plan.source_len || target.size() != plan.target_len) {
        return plain_capture_error("冻结屏幕拆分的源或目标长度无效");
    }
    for (std::uint64_t r = 0; r < plan.screen.height; ++r) {
        copy_bgra_opaque(source.data() + plan.source_offset + r * plan.source_stride,
                         target.data() + r * plan.row_bytes, static_cast<std::size_t>(plan.row_bytes));
    }
    return core::ok();
}

Result<DesktopRegionImage> crop_frozen_desktop(const FrozenScreens& frozen, const image::PixelRect& region) {
    if (!core::fits_within(region, frozen.bounds.width, frozen.bounds.height)) return plain_capture_error("裁剪范围超出冻结桌面");
    BRIVANTA_TRY(const auto length, frozen_byte_length(region.width, region.height));
    const auto start = core::qpc_now();
    DesktopRegionImage out;
    out.width = region.width;
    out.height = region.height;
    out.pixels.assign(static_cast<std::size_t>(length), 0);
    for (std::size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;
    for (std::size_t index = 0; index < frozen.screens.size(); ++index) {
        const auto tile = screen_rect_in_desktop(frozen, index);
        const auto& pixels = frozen.screens[index].image().pixels;
        // Clips the tile to the region in desktop-relative coordinates. A tile starting at x 1920
        // and a region from 1900, 40 wide, share columns 1920 to 1939: 80 bytes per row, read from
        // tile column 0 and written at output column 20. Where tiles overlap, the later screen
        // wins.
        const std::int64_t left = std::max<std::int64_t>(tile.x, region.x);
        const std::int64_t top = std::max<std::int64_t>(tile.y, region.y);
        const std::int64_t right = std::min<std::int64_t>(std::int64_t{tile.x} + tile.width, std::int64_t{region.x} + region.width);
        const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{tile.y} + tile.height, std::int64_t{region.y} + region.height);
        if (left >= right || top >= bottom) continue;
        const auto row_bytes = static_cast<std::size_t>(right - left) * 4;
        for (std::int64_t y = top; y < bottom; ++y) {
            const std::uint8_t* from = pixels.data() + static_cast<std::size_t>(((y - tile.y) * tile.width + (left - tile.x)) * 4);
            std::uint8_t* to = out.pixels.data() + static_cast<std::size_t>(((y - region.y) * region.width + (left - region.x)) * 4);
            std::memcpy(to, from, row_bytes);
        }
    }
    out.elapsed_ms = core::qpc_elapsed_ms(start, core::qpc_now());
    return out;
}

bool allows_capture_fallback(const core::Error& error) {
    // A display that refused a copy (reported as unavailable by the platform layer) may still
    // answer the live-capture path; everything else is final.
    return error.kind() == core::ErrorKind::unavailable;
}

core::Error frozen_readback_error(const core::Error& inner) {
    // The kind becomes internal even if the inner error was unavailable, so
    // `allows_capture_fallback` refuses a retry.
    return Error{core::ErrorKind::internal,
                 {"已冻结原图读回失败，保留原失败：" + inner.message().zh,
                  "Reading back the frozen image failed; the first failure is kept: " + inner.message().en}};
}

// Given a retryable error, then final errors A and B, the slot ends up holding A. There is no
// lock, so threads must not record into one slot at the same time.
void CaptureErrorSlot::record(core::Error error) {
    if (!error_) {
        error_ = std::move(error);
    } else if (allows_capture_fallback(*error_) && !allows_capture_fallback(error)) {
        error_ = std::move(error);
    }
}

}  // namespace brivanta::grab
