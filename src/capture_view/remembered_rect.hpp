#pragma once

#include <cstdint>
#include <optional>

#include "image/pixel_rect.hpp"

// The rectangle the user saw: every painted frame records the rectangle it shows as the selection
// or the highlighted target, tagged with the serial the frame is presented under, so that a key
// acts on the frame that is on screen and not on one computed since and never shown.
namespace brivanta::capture_view {

// One slot: the rectangle of the frame on screen when the newest frame was painted (`older`), and
// the newest frame's own, tagged with the serial it is presented under and its size key.
struct RememberedRect {
    bool valid = false;
    std::uint64_t serial = 0;
    std::uint64_t size_key = 0;
    std::optional<image::PixelRect> older;
    std::optional<image::PixelRect> newer;
};

// Slot 1 holds what the frame showed as the selection or the highlighted target; slot 2 the same
// rectangle only when it is what the view would take as its selection.
struct RememberedRects {
    RememberedRect shown;
    RememberedRect selection;
};

// What the window last presented: its present serial (0 before the first frame) and the present
// size key (width << 16 | height, physical pixels).
struct PresentedFrame {
    std::uint64_t serial = 0;
    std::uint64_t size_key = 0;
};

// The size key of a frame; none when a side exceeds 65535.
std::optional<std::uint64_t> frame_size_key(std::uint32_t width, std::uint32_t height);

// The rectangle of the slot that the presented frame showed: none without a presented serial,
// with a frame side above 65535 or a size key that is not the frame's; the newer rectangle when
// the presented serial is the slot's tag, else the older one; and only when it lies inside the
// frame.
std::optional<image::PixelRect> remembered_rect_for_frame(const RememberedRect& slot, std::uint32_t width,
                                                          std::uint32_t height, const PresentedFrame& presented);

// The paint of a frame of `width` × `height` (the canvas): each slot keeps the rectangle of the
// frame presented so far as its older one and records the frame's rectangle as the newer one,
// tagged with the serial after `presented`.
void record_presented_rects(RememberedRects& slots, std::uint32_t width, std::uint32_t height,
                            const PresentedFrame& presented, std::optional<image::PixelRect> shown,
                            std::optional<image::PixelRect> selection);

}  // namespace brivanta::capture_view
