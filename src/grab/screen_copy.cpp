/*
 * Copies one display rectangle into an opaque frozen screen and times the steps. The size is
 * checked and the buffer allocated before the display is read, so a failure there costs no grab;
 * then the rows are copied, the snapshot is released and the buffer moves into the result. A
 * failing step returns its error at once.
 */
#include "grab/screen_copy.hpp"

#include <new>

#include "core/time.hpp"
#include "platform/screen_grab.hpp"

namespace brivanta::grab {

namespace {

double ms_since(std::int64_t start) { return core::qpc_elapsed_ms(start, core::qpc_now()); }

}  // namespace

platform::PhysicalRect physical_rect(const core::DesktopRect& rect) {
    return {rect.x, rect.y, static_cast<std::int32_t>(rect.width), static_cast<std::int32_t>(rect.height)};
}

Result<std::vector<std::uint8_t>> reserve_frozen_pixels(std::uint64_t length) {
    std::vector<std::uint8_t> pixels;
    try {
        // resize also zero-fills the buffer, so that cost counts as allocation time.
        pixels.resize(static_cast<std::size_t>(length));
    } catch (const std::bad_alloc&) {
        return core::Error::budget({"冻结屏幕像素缓冲分配失败", "Cannot allocate the frozen screen's pixels"});
    }
    return pixels;
}

Result<ScreenCapture> capture_screen_rect(const core::DesktopRect& rect) {
    ScreenTiming timing;
    timing.width = rect.width;
    timing.height = rect.height;
    BRIVANTA_TRY(const auto length, frozen_byte_length(rect.width, rect.height));
    auto start = core::qpc_now();
    BRIVANTA_TRY(auto pixels, reserve_frozen_pixels(length));
    timing.pixel_allocate_ms = ms_since(start);
    start = core::qpc_now();
    BRIVANTA_TRY(auto snapshot, platform::snapshot_screen_rect(physical_rect(rect)));
    timing.bitblt_ms = ms_since(start);
    start = core::qpc_now();
    // Widened before the multiplication, so a large width does not wrap in 32 bits.
    const std::size_t row_bytes = std::size_t{rect.width} * 4;
    for (std::uint32_t y = 0; y < rect.height; ++y) {
        copy_bgra_opaque(snapshot->row(y), pixels.data() + y * row_bytes, row_bytes);
    }
    timing.pixel_copy_alpha_ms = ms_since(start);
    start = core::qpc_now();
    // Released by hand, after the last row is read, so that the release can be timed.
    snapshot.reset();
    timing.resource_drop_ms = ms_since(start);
    BRIVANTA_TRY(auto screen, FrozenDesktop::create(rect, std::move(pixels)));
    return ScreenCapture{std::move(screen), timing};
}

}  // namespace brivanta::grab
