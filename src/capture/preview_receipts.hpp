#pragma once

#include <mutex>
#include <optional>

#include "capture/first_surface_input.hpp"
#include "core/error.hpp"
#include "image/pixel_rect.hpp"

// The window-preview receipts of the first surface: what the frame on screen showed when a key
// gesture or the middle button was pressed, so that the capture window later acts on the region
// the user saw rather than on what the pointer hovers by then.
namespace brivanta::capture {

// Two slots, each behind its own lock: the select-all slot holds the displayed region (the crop
// when there is one, else the hovered window); the key-gesture slot the hovered window only when
// it is what is displayed.
class PreviewReceiptSlots {
public:
    // After each painted preview: every update moves a slot's serial on; a rectangle outside
    // width × height counts as nothing shown.
    core::Result<void> record(const std::optional<image::PixelRect>& shown,
                              const std::optional<image::PixelRect>& window_preview, std::uint32_t width,
                              std::uint32_t height);
    WindowPreviewReceipt key_gesture() const;
    WindowPreviewReceipt select_all() const;

private:
    struct Slot {
        mutable std::mutex lock;
        WindowPreviewReceipt receipt;
    };
    static core::Result<void> update(Slot& slot, const std::optional<image::PixelRect>& rect, std::uint32_t width,
                                     std::uint32_t height);

    Slot key_gesture_;
    Slot select_all_;
};

// Copies the receipts a recorded message carries: the key-gesture slot for a middle press and for
// a first key-down of plain Enter, plain R or Shift+C; the select-all slot for a middle press.
void attach_preview_receipts(NativeInputEvent& event, const PreviewReceiptSlots& slots);

}  // namespace brivanta::capture
