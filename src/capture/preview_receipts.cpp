/*
 * Remembers what the last painted preview showed and stamps it onto input events. Painting goes
 * through record, which writes both slots by way of update; attach_preview_receipts later copies
 * one or both into an event. Each slot has its own mutex, so a reader gets a serial and rectangle
 * that belong together, but the two slots are not read as one snapshot.
 */
#include "capture/preview_receipts.hpp"

#include <limits>

namespace brivanta::capture {
namespace {

constexpr std::uint64_t kVkReturn = 0x0D;
constexpr std::uint64_t kVkC = 0x43;
constexpr std::uint64_t kVkR = 0x52;

// A key-down that acts on the previewed window: plain Enter, plain R, or Shift+C without Control,
// Alt, Windows or function key; never an auto-repeat.
bool is_preview_key_gesture(const NativeInputEvent& event) {
    if (event.message != message::kKeyDown || is_key_repeat(event)) return false;
    const auto& m = event.modifiers;
    const bool plain = !m.control && !m.alt && !m.shift && !m.platform && !m.function;
    if (event.wparam == kVkReturn || event.wparam == kVkR) return plain;
    return event.wparam == kVkC && m.shift && !m.control && !m.alt && !m.platform && !m.function;
}

}  // namespace

core::Result<void> PreviewReceiptSlots::update(Slot& slot, const std::optional<image::PixelRect>& rect,
                                               std::uint32_t width, std::uint32_t height) {
    std::lock_guard guard(slot.lock);
    auto& receipt = slot.receipt;
    // The serial never wraps: at its maximum the update fails before anything changes, so the slot
    // keeps its last receipt.
    if (receipt.serial == std::numeric_limits<std::uint64_t>::max()) {
        return core::Error::internal("原生窗口预览回执序号溢出");
    }
    ++receipt.serial;
    receipt.present = rect.has_value() && core::fits_within(*rect, width, height);
    // In a 1000-wide image, a rectangle at x 900 that is 200 wide ends at 1100 and is stored as
    // absent and empty, though the serial has already moved on.
    receipt.rect = receipt.present ? *rect : image::PixelRect{};
    return core::ok();
}

core::Result<void> PreviewReceiptSlots::record(const std::optional<image::PixelRect>& shown,
                                               const std::optional<image::PixelRect>& window_preview,
                                               std::uint32_t width, std::uint32_t height) {
    // If this slot fails, the key-gesture slot is left as it was.
    BRIVANTA_TRY_VOID(update(select_all_, shown, width, height));
    return update(key_gesture_, window_preview, width, height);
}

WindowPreviewReceipt PreviewReceiptSlots::key_gesture() const {
    std::lock_guard guard(key_gesture_.lock);
    return key_gesture_.receipt;
}

WindowPreviewReceipt PreviewReceiptSlots::select_all() const {
    std::lock_guard guard(select_all_.lock);
    return select_all_.receipt;
}

void attach_preview_receipts(NativeInputEvent& event, const PreviewReceiptSlots& slots) {
    const bool middle = event.message == message::kMButtonDown || event.message == message::kMButtonDblClk;
    if (middle || is_preview_key_gesture(event)) event.key_gesture_receipt = slots.key_gesture();
    if (middle) event.middle_receipt = slots.select_all();
}

}  // namespace brivanta::capture
