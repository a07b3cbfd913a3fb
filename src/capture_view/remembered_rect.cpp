/*
 * Remembers two generations of rectangles per slot and picks the one that belongs to the frame
 * last presented. Each paint records its rectangle under the serial to come; a lookup then
 * compares serial and size key to choose between them.
 */
#include "capture_view/remembered_rect.hpp"

#include "core/geometry.hpp"
#include "ui/window.hpp"

namespace brivanta::capture_view {

namespace {

constexpr std::uint32_t kMaxSide = 65535;

void record(RememberedRect& slot, std::uint32_t width, std::uint32_t height, const PresentedFrame& presented,
            std::optional<image::PixelRect> rect) {
    const auto key = frame_size_key(width, height);
    // Must run first: the lookup needs the old serial, key and rectangles. If serial 7 is
    // presented and the slot is tagged 8, a repaint keeps `older`; once 8 is presented, `newer`
    // moves into it.
    slot.older = slot.valid ? remembered_rect_for_frame(slot, width, height, presented) : std::nullopt;
    slot.newer = rect;
    slot.serial = ui::next_present_serial(presented.serial);
    slot.size_key = key.value_or(0);
    slot.valid = key.has_value();
}

}  // namespace

std::optional<std::uint64_t> frame_size_key(std::uint32_t width, std::uint32_t height) {
    if (width > kMaxSide || height > kMaxSide) return std::nullopt;
    // 1920 × 1080 gives 1920 · 65536 + 1080 = 125830200; the side limit keeps the height out of
    // the width's bits.
    return std::uint64_t{width} << 16 | height;
}

std::optional<image::PixelRect> remembered_rect_for_frame(const RememberedRect& slot, std::uint32_t width,
                                                          std::uint32_t height, const PresentedFrame& presented) {
    const auto key = frame_size_key(width, height);
    if (!slot.valid || presented.serial == 0 || !key || presented.size_key != *key || slot.size_key != *key) {
        return std::nullopt;
    }
    const auto& rect = presented.serial == slot.serial ? slot.newer : slot.older;
    if (!rect || !core::fits_within(*rect, width, height)) return std::nullopt;
    return rect;
}

void record_presented_rects(RememberedRects& slots, std::uint32_t width, std::uint32_t height,
                            const PresentedFrame& presented, std::optional<image::PixelRect> shown,
                            std::optional<image::PixelRect> selection) {
    record(slots.shown, width, height, presented, shown);
    record(slots.selection, width, height, presented, selection);
}

}  // namespace brivanta::capture_view
